// portico-bench-app: the whole application against a bare WebKitGTK window, in one run.
//
//   portico-bench-app --app PORTICO --bare BARE --bundle DIR --settings PLIST --settings-tool TOOL
//                     --pages DIR --site DIR [--runs N] [--work DIR] [--only SCENARIOS]
//
// The programs load the same pages from the same loopback server, one after the other, alternating
// their order; each figure is the median of the runs. The application runs on a copy of the demo
// bundle whose main address is the bench page. The bare window answers the bridge in the application's
// shape (a private script world relays each message with its frame's origin: "relay" mode); for the
// round trip it also runs as the plainest echo (the page posts to a handler of its own world:
// "object" mode), to show what that safety shape costs. Scenarios (--only keys in brackets):
//   start-up     [startup] process start to the main page's load event, the memory of all the
//                program's processes at that moment, and their anonymous memory 8 s after the start;
//   round trip   [roundtrip] a page calls the bridge command "getVersion" 3,000 times in a chain
//                started at its load, and [late] the same started 8 s after the load, once the
//                application's launch flow (advertisement, start page) has ended;
//   navigation   [navigation] a page sends itself to the next address 200 times; the UI process's
//                memory growth from the 12th navigation to the last is noted beside the time;
//   large page   [large] a generated document of about 5.6 MB (headings, text, code, tables, links):
//                its first paint and its load event, from the start of its navigation.
// Each goal is printed with its ratio. Needs a display (run it under xvfb-run).
#include "BenchServer.h"
#include "Child.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace portico;
using namespace portico::bench;
using namespace std::chrono_literals;

struct Options {
    std::string app, bare, bundle, settings, settingsTool, pages, site, work;
    std::string only; // scenario keys, comma-separated; empty: all
    int runs = 5;
};

constexpr const char* kUsage =
    "usage: portico-bench-app --app PORTICO --bare BARE --bundle DIR --settings PLIST --settings-tool TOOL\n"
    "                         --pages DIR --site DIR [--runs N] [--work DIR]\n"
    "                         [--only startup,roundtrip,late,navigation,large]\n";

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    const std::map<std::string, std::string*> texts = {{"--app", &o.app},
                                                       {"--bare", &o.bare},
                                                       {"--bundle", &o.bundle},
                                                       {"--settings", &o.settings},
                                                       {"--settings-tool", &o.settingsTool},
                                                       {"--pages", &o.pages},
                                                       {"--site", &o.site},
                                                       {"--work", &o.work},
                                                       {"--only", &o.only}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--runs") {
            o.runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (auto it = texts.find(key); it != texts.end()) {
            *it->second = argv[i + 1];
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || o.app.empty() || o.bare.empty() || o.bundle.empty() || o.settings.empty() ||
        o.settingsTool.empty() || o.pages.empty() || o.site.empty())
        return std::nullopt;
    return o;
}

bool runToEnd(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A copy of the demo bundle whose main address is the bench page.
bool makeBundle(const Options& o, const std::string& mainUrl, const fs::path& target) {
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::copy(o.bundle, target, fs::copy_options::recursive, ec);
    if (ec) return false;
    auto settings = fnd::plist::parseFile(o.settings);
    if (!settings.ok() || !settings->is_object()) return false;
    (*settings)["MainUrl"] = mainUrl;
    (*settings)["HomePage"] = mainUrl;
    // With a tab bar the first tab's address is the page shown at start.
    if (auto& tabs = (*settings)["Tabbar"]; tabs.is_array() && !tabs.empty() && tabs[0].is_object())
        tabs[0]["btn_url"] = mainUrl;
    const std::string plain = (target.parent_path() / "bench-settings.plist").string();
    if (!fnd::plist::writeXmlFile(plain, *settings, 0600).ok()) return false;
    const bool made = runToEnd({o.settingsTool, "encrypt", "--key-file", (target / "settings.key").string(),
                                plain, (target / "Setting.txt").string()});
    fs::remove(plain, ec);
    return made;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Figures of one program: name → one value per run.
using Figures = std::map<std::string, std::vector<double>>;

struct Program {
    std::string label;
    std::function<std::vector<std::string>(const std::string& url)> argv;
    std::string scenarios; // the scenario keys it runs, comma-separated; empty: all
    Figures figures;
    bool runs(const std::string& key) const {
        return scenarios.empty() || ("," + scenarios + ",").find("," + key + ",") != std::string::npos;
    }
};

struct Scenario {
    std::string key;
    std::string name;
    std::string page;
    // Waits for the scenario's reports and notes its figures; false when they did not come.
    std::function<bool(BenchServer&, const Child&, Figures&)> collect;
};

constexpr double kSettledAfterMs = 8000; // the anonymous memory is read this long after the start
constexpr int kLateRoundTripMs = 8000;   // the late round trip starts this long after the load
constexpr std::size_t kLargePageBytes = 5'600'000;

bool collectStartup(BenchServer& server, const Child& child, Figures& figures) {
    auto load = server.waitFor("load", 60s);
    if (!load || !load->body.is_object() || !load->body.value("at", fnd::Value()).is_number()) return false;
    figures["startup"].push_back(load->body["at"].get<double>() - child.startedAt());
    figures["pss"].push_back(load->all.pssMB);
    figures["rss"].push_back(load->all.rssMB);
    figures["uiPss"].push_back(load->ui.pssMB);
    // File-backed pages swing with what else the machine runs; the memory a program has made itself
    // is steady once its start is over.
    const double wait = child.startedAt() + kSettledAfterMs - epochMs();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
    const Usage settled = usageOf(processTree(child.pid()));
    figures["anon"].push_back(settled.anonMB);
    figures["uiAnon"].push_back(usageOf(child.pid()).anonMB);
    return true;
}

// The round trip's figures, named with `suffix` ("" at load, "Late" after the launch flow).
bool collectRoundTripAs(const std::string& suffix, BenchServer& server, Figures& figures) {
    auto start = server.waitFor("start", 120s);
    if (!start) return false;
    auto done = server.waitFor("roundtrip", 120s);
    if (!done || !done->body.is_object() || !done->body.value("us", fnd::Value()).is_number() ||
        !done->body.value("calls", fnd::Value()).is_number())
        return false;
    const double calls = done->body["calls"].get<double>();
    figures["roundtrip" + suffix].push_back(done->body["us"].get<double>());
    figures["uiCpu" + suffix].push_back((done->ui.cpuMs - start->ui.cpuMs) * 1000 / calls);
    figures["allCpu" + suffix].push_back((done->all.cpuMs - start->all.cpuMs) * 1000 / calls);
    return true;
}

bool collectRoundTrip(BenchServer& server, const Child&, Figures& figures) {
    return collectRoundTripAs("", server, figures);
}

bool collectRoundTripLate(BenchServer& server, const Child&, Figures& figures) {
    return collectRoundTripAs("Late", server, figures);
}

bool collectLarge(BenchServer& server, const Child&, Figures& figures) {
    auto done = server.waitFor("large", 180s);
    if (!done || !done->body.is_object() || !done->body.value("load", fnd::Value()).is_number() ||
        !done->body.value("paint", fnd::Value()).is_number())
        return false;
    figures["largeLoad"].push_back(done->body["load"].get<double>());
    if (const double paint = done->body["paint"].get<double>(); paint >= 0)
        figures["largePaint"].push_back(paint);
    return true;
}

bool collectNavigation(BenchServer& server, const Child&, Figures& figures) {
    auto mark = server.waitFor("mark", 120s);
    if (!mark) return false;
    auto done = server.waitFor("navigation", 120s);
    if (!done || !done->body.is_object() || !done->body.value("ms", fnd::Value()).is_number()) return false;
    figures["navigation"].push_back(done->body["ms"].get<double>());
    figures["uiGrowth"].push_back(done->ui.rssMB - mark->ui.rssMB);
    const double steps = done->body.value("steps", 200.0) - mark->body.value("step", 12.0);
    figures["navUiCpu"].push_back((done->ui.cpuMs - mark->ui.cpuMs) / steps);
    figures["navAllCpu"].push_back((done->all.cpuMs - mark->all.cpuMs) / steps);
    return true;
}

bool runOnce(BenchServer& server, const Scenario& scenario, Program& program, const fs::path& log) {
    server.setScenario(scenario.page);
    Child child(program.argv(server.url("/bench.html")), log.string());
    if (child.pid() <= 0) return false;
    server.setProgram(child.pid());
    const bool ok = scenario.collect(server, child, program.figures);
    server.setProgram(-1);
    child.stop();
    return ok;
}

struct Row {
    const char* label;
    const char* figure;
    int decimals;
    const Program& against;
    std::optional<double> goal; // the largest ratio that meets the goal; none: shown for information
    const char* note = "";
    bool ratio = true;
    std::optional<double> most; // the largest Portico figure that meets the goal (shown in `note`)
};

// The machine's load, 1-minute average: the figures of a shared machine are read beside it.
double loadAverage() {
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

void print(const Options& o, const Program& app, const Program& bare, const Program& echo,
           double loadBefore) {
    const std::vector<Row> rows = {
        {"bridge round trip at load, \"getVersion\" (us)", "roundtrip", 1, bare, 1.00},
        {"  processor time per round trip, UI process (us)", "uiCpu", 0, bare, std::nullopt},
        {"  the same, all processes (us)", "allCpu", 0, bare, std::nullopt},
        {"  round trip against the plainest echo (us)", "roundtrip", 1, echo, std::nullopt,
         "the price of the private relay"},
        {"bridge round trip after the launch flow (us)", "roundtripLate", 1, bare, 1.00},
        {"  processor time per round trip, UI process (us)", "uiCpuLate", 0, bare, std::nullopt},
        {"start-up to the main page's load (ms)", "startup", 0, bare, 1.00},
        {"memory at that moment, all processes, PSS (MB)", "pss", 1, bare, 1.15},
        {"  the same, RSS (MB)", "rss", 1, bare, std::nullopt},
        {"  UI process alone, PSS (MB)", "uiPss", 1, bare, std::nullopt},
        {"anonymous memory 8 s after the start, all (MB)", "anon", 1, bare, 1.08},
        {"  UI process alone (MB)", "uiAnon", 1, bare, std::nullopt},
        {"time per navigation, 200 navigations (ms)", "navigation", 2, bare, 1.05},
        {"  processor time per navigation, UI process (ms)", "navUiCpu", 2, bare, 2.00},
        {"  the same, all processes (ms)", "navAllCpu", 2, bare, std::nullopt},
        {"UI process growth, navigations 12-200 (MB RSS)", "uiGrowth", 1, bare, std::nullopt,
         "goal: Portico within 20 MB", false, 20.0},
        {"large page (5.6 MB): first paint (ms)", "largePaint", 0, bare, 1.10},
        {"  its load event (ms)", "largeLoad", 0, bare, 1.10},
    };
    std::printf(
        "\nWhole app against bare WebKitGTK, medians of %d alternating runs (load average %.1f at the "
        "start, %.1f at the end, %ld processors)\n",
        o.runs, loadBefore, loadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-50s %10s %10s %7s  %s\n", "", "Portico", "bare", "ratio", "goal");
    for (const Row& row : rows) {
        auto a = app.figures.find(row.figure);
        auto b = row.against.figures.find(row.figure);
        if (a == app.figures.end() || b == row.against.figures.end()) continue;
        const double va = median(a->second);
        const double vb = median(b->second);
        char ratio[16] = "-";
        if (row.ratio && vb > 0) std::snprintf(ratio, sizeof ratio, "%.2f", va / vb);
        char goal[64] = "";
        if (row.goal && vb > 0)
            std::snprintf(goal, sizeof goal, "<= %.2f  %s", *row.goal,
                          va / vb <= *row.goal ? "met" : "MISSED");
        else if (row.most)
            std::snprintf(goal, sizeof goal, "%s  %s", row.note, va <= *row.most ? "met" : "MISSED");
        else
            std::snprintf(goal, sizeof goal, "%s", row.note);
        std::printf("%-50s %10.*f %10.*f %7s  %s\n", row.label, row.decimals, va, row.decimals, vb, ratio,
                    goal);
    }
    std::fflush(stdout);
}

std::string readPage(const Options& o, const char* name) {
    auto text = fnd::readFile(fnd::joinPath(o.pages, name));
    return text.ok() ? *text : std::string();
}

// The round-trip page with its chain started `delayMs` after the load.
std::string roundTripPage(const Options& o, int delayMs) {
    std::string page = readPage(o, "roundtrip.html");
    const std::string marker = "var DELAY = 0;";
    if (auto at = page.find(marker); at != std::string::npos)
        page.replace(at, marker.size(), "var DELAY = " + std::to_string(delayMs) + ";");
    return page;
}

// The large page: its template with generated sections in place of <!--SECTIONS--> until the page
// has `bytes` (the same document every run: the words come from a fixed sequence).
std::string largePage(const Options& o, std::size_t bytes) {
    std::string page = readPage(o, "large.html");
    const std::string marker = "<!--SECTIONS-->";
    const auto at = page.find(marker);
    if (at == std::string::npos) return page;
    static const char* const words[] = {"module", "stream",  "buffer",  "returns", "the",     "callback",
                                        "event",  "of",      "an",      "object",  "when",    "value",
                                        "is",     "emitted", "string",  "options", "default", "error",
                                        "file",   "path",    "process", "a",       "handle",  "socket",
                                        "data",   "to",      "and",     "with",    "for",     "promise"};
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    auto sentence = [&](int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += std::string(i ? " " : "") + words[next() % std::size(words)];
        return out;
    };
    std::string sections;
    for (int n = 0; page.size() + sections.size() < bytes; ++n) {
        const std::string id = "s" + std::to_string(n);
        sections +=
            "<section><h2 id=\"" + id + "\">" + sentence(3) + " <a href=\"#" + id + "\">#</a></h2>\n<nav>";
        for (int k = 1; k <= 4; ++k)
            sections += "<a href=\"#s" + std::to_string(n + k * 7) + "\">" + sentence(2) + "</a>";
        sections += "</nav>\n";
        for (int p = 0; p < 4; ++p)
            sections +=
                "<p>" + sentence(40) + " <code>" + sentence(1) + "()</code> " + sentence(20) + ".</p>\n";
        sections += "<pre><code>const " + sentence(1) + " = require('" + sentence(1) + "');\n";
        for (int line = 0; line < 6; ++line)
            sections +=
                "  " + sentence(1) + "." + sentence(1) + "(" + std::to_string(next()) + ", () => {});\n";
        sections += "</code></pre>\n<table><tr><th>name</th><th>type</th><th>default</th></tr>";
        for (int row = 0; row < 4; ++row)
            sections += "<tr><td><code>" + sentence(1) + "</code></td><td>" + sentence(1) + "</td><td>" +
                        std::to_string(next()) + "</td></tr>";
        sections += "</table></section>\n";
    }
    page.replace(at, marker.size(), sections);
    return page;
}

} // namespace

int main(int argc, char** argv) {
    auto options = parse(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    const Options& o = *options;
    const fs::path work = o.work.empty() ? fs::temp_directory_path() / "portico-bench" : fs::path(o.work);
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);

    const double loadBefore = loadAverage();
    BenchServer server(o.site);
    if (!server.start()) {
        std::cerr << "portico-bench-app: cannot start the loopback server\n";
        return 1;
    }
    const fs::path bundle = work / "bundle";
    if (!makeBundle(o, server.url("/bench.html"), bundle)) {
        std::cerr << "portico-bench-app: cannot make the bench bundle from " << o.bundle << "\n";
        return 1;
    }

    Program app{"Portico",
                [&](const std::string&) {
                    return std::vector<std::string>{
                        o.app,          "--bundle", bundle.string(), "--home", (work / "app-home").string(),
                        "--exit-after", "300"};
                },
                "",
                {}};
    auto bareIn = [&](const char* mode) {
        return [&o, &work, mode](const std::string& url) {
            return std::vector<std::string>{o.bare, "--mode", mode, "--data", (work / "bare-data").string(),
                                            url};
        };
    };
    Program bare{"bare", bareIn("relay"), "", {}};
    Program echo{"echo", bareIn("object"), "roundtrip", {}};
    const std::vector<Scenario> scenarios = {
        {"startup", "start-up", readPage(o, "startup.html"), collectStartup},
        {"roundtrip", "round trip", roundTripPage(o, 0), collectRoundTrip},
        {"late", "round trip after the launch flow", roundTripPage(o, kLateRoundTripMs),
         collectRoundTripLate},
        {"navigation", "navigation", readPage(o, "navigation.html"), collectNavigation},
        {"large", "large page", largePage(o, kLargePageBytes), collectLarge},
    };

    // One start of each first, unmeasured: it fills the app home and the system's file caches.
    for (Program* program : {&app, &bare}) {
        Program warm{program->label, program->argv, "", {}};
        if (!runOnce(server, scenarios.front(), warm, work / "warm-up.log")) {
            std::cerr << "portico-bench-app: " << program->label << " did not load the bench page; see "
                      << (work / "warm-up.log") << "\n";
            return 1;
        }
    }

    for (int run = 0; run < o.runs; ++run) {
        for (const Scenario& scenario : scenarios) {
            if (!o.only.empty() && ("," + o.only + ",").find("," + scenario.key + ",") == std::string::npos)
                continue;
            std::vector<Program*> order = {&app, &bare, &echo};
            if (run % 2) std::reverse(order.begin(), order.end());
            for (Program* program : order) {
                if (!program->runs(scenario.key)) continue;
                const fs::path log = work / (program->label + ".log");
                if (!runOnce(server, scenario, *program, log)) {
                    std::cerr << "portico-bench-app: " << program->label << " gave no " << scenario.name
                              << " figures (run " << run + 1 << "); see " << log << "\n";
                    return 1;
                }
            }
            std::fprintf(stderr, "run %d/%d: %s done\n", run + 1, o.runs, scenario.name.c_str());
        }
    }
    print(o, app, bare, echo, loadBefore);
    return 0;
}
