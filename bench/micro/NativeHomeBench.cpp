// The native home page with a large answer: 1,000 modules of every kind the page shows, generated
// here (no network), from the answer's text to a laid-out screen. Pictures come from a loopback server
// once, before the figures are taken, so that the timed runs find them in the memory cache as a page
// shown a second time would.
//
//   NativeHomeParse     JSON text → answer (the HTTP helper's part, on its worker in the app)
//   NativeHomeRecords   answer → records and sections
//   NativeHome1000      the answer given to a shown home page: records, sections and the screen laid out
//                       (375 × 667): the page's work on the main queue
//   NativeHomeCopy      the answer written as the page's offline copy (on a worker in the app)
//   NativeHomeScroll    every screen of that page laid out once, top to bottom (the cells of all kinds)
//   NativeHomePng       the shown screen drawn by the Painter and encoded as PNG
#include "BenchEnvironment.h"

#include "core/ImageLoader.h"
#include "pages/MainViewController.h"
#include "pages/PageData.h"
#include "pages/PageModules.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace portico {
namespace {

constexpr int kModules = 1000;
constexpr std::size_t kDeepestAnswer = 64;

// Every module type of the home page, each with a few elements.
std::string module(int index, const std::string& img) {
    static const std::array<const char*, 19> kTypes = {"banner",
                                                       "gongge",
                                                       "piclist",
                                                       "img4",
                                                       "img3left",
                                                       "img3right",
                                                       "piclistimgleft_subright",
                                                       "piclistimgright_subright",
                                                       "piclistimgleft_subleft",
                                                       "piclistimgright_subleft",
                                                       "titleimg1",
                                                       "titleimg2",
                                                       "titleimg3",
                                                       "goodslistimgleft_subleft",
                                                       "goodslistimgleft_subright",
                                                       "goodslistimgup_subleft",
                                                       "goodslistimgup_subright",
                                                       "imgrow",
                                                       "twotext"};
    const std::string type = kTypes[static_cast<std::size_t>(index) % kTypes.size()];
    const std::string n = std::to_string(index);
    auto picture = [&](int i) { return img + "/" + (i % 2 ? "goods1.png" : "banner1.png"); };
    auto link = [&](int i) {
        return "\"link\":\"https://shop.example.com/item/" + n + "-" + std::to_string(i) + "\"";
    };
    auto line = [&](const char* prefix) {
        const std::string p = prefix;
        return "\"" + p + "imgleft\":\"" + img + "/icon1.png\",\"" + p + "imgleftwidth\":\"14\",\"" + p +
               "imgleftheight\":\"14\",\"" + p + "text\":\"第" + n + "件 促销商品\",\"" + p +
               "textcolor\":\"333333\",\"" + p + "textsize\":\"14\"";
    };
    auto list = [&](int count, const std::function<std::string(int)>& element) {
        std::string out = "[";
        for (int i = 0; i < count; ++i)
            out += (i ? "," : "") + element(i);
        return out + "]";
    };
    const std::string head = "{\"type\":\"" + type + "\",";
    if (type == "banner")
        return head + "\"height\":\"150\",\"list\":" +
               list(3, [&](int i) { return "{\"imgurl\":\"" + picture(i) + "\"," + link(i) + "}"; }) + "}";
    if (type == "gongge")
        return head + "\"num\":\"4\",\"list\":" +
               list(8,
                    [&](int i) {
                        return "{\"imgurl\":\"" + img + "/icon2.png\",\"title\":\"分类" + std::to_string(i) +
                               "\",\"titlesize\":\"13\",\"titlecolor\":\"333333\",\"width\":\"44\","
                               "\"height\":\"44\"," +
                               link(i) + "}";
                    }) +
               "}";
    if (type == "piclist")
        return head + "\"list\":" +
               list(2,
                    [&](int i) {
                        return "{\"imgurl\":\"" + picture(i) + "\",\"title\":\"商品 " + n +
                               "\",\"subtitle\":\"今日特价 限时抢购\"," + link(i) + "}";
                    }) +
               "}";
    if (type.rfind("img", 0) == 0 && type != "imgrow")
        return head + "\"list\":" +
               list(type == "img4" ? 4 : 3,
                    [&](int i) {
                        return "{\"imgurl\":\"" + picture(i) +
                               "\",\"title\":\"专区\",\"titlecolor\":\"FFFFFF\","
                               "\"titlesize\":\"14\"," +
                               link(i) + "}";
                    }) +
               "}";
    if (type.rfind("piclist", 0) == 0 || type.rfind("goodslist", 0) == 0)
        return head + "\"list\":" +
               list(2,
                    [&](int i) {
                        return "{\"imgurl\":\"" + picture(i) + "\"," + link(i) +
                               ",\"titles\":" + list(3, [&](int) { return "{" + line("") + "}"; }) + "}";
                    }) +
               "}";
    if (type.rfind("titleimg", 0) == 0)
        return head +
               "\"title\":\"为你推荐\",\"titlesize\":\"16\",\"titlecolor\":\"333333\",\"subtitle\":"
               "\"每日更新\",\"subtitlesize\":\"13\",\"subtitlecolor\":\"999999\",\"imgleft\":\"" +
               img + "/icon3.png\",\"list\":" +
               list(3, [&](int i) { return "{\"imgurl\":\"" + picture(i) + "\"," + link(i) + "}"; }) + "}";
    if (type == "imgrow")
        return head + "\"height\":\"100\",\"radius\":\"" + (index % 2 ? "1" : "0") + "\",\"list\":" +
               list(3, [&](int i) { return "{\"img\":\"" + picture(i) + "\"," + link(i) + "}"; }) + "}";
    return head + "\"list\":" +
           list(2,
                [&](int i) {
                    return "{" + link(i) + ",\"titles\":" +
                           list(2, [&](int) { return "{" + line("left_") + "," + line("right_") + "}"; }) +
                           "}";
                }) +
           "}";
}

std::string homeAnswer(const std::string& img) {
    std::string text = "{\"code\":200,\"all_data\":[";
    for (int i = 0; i < kModules; ++i)
        text += (i ? "," : "") + module(i, img);
    return text + "]}";
}

fnd::Value parse(const std::string& text) {
    return fnd::parseBoundedJson(text, text.size(), kDeepestAnswer);
}

// A home page shown alone in a phone-sized window, its pictures already fetched once.
struct ShownHome {
    support::LoopbackServer pictures;
    std::string answer;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MainViewController> page;
    fnd::Value settings;

    ShownHome() {
        pictures.mount("/img", PORTICO_SOURCE_DIR "/examples/demo/site/native/img");
        pictures.start();
        answer = homeAnswer(pictures.url("/img"));
        // The page's own settings: its header, and no data address (the page is given its answer).
        settings = GetPlist::getDicWithPlist();
        fnd::Value own = settings.is_object() ? settings : fnd::Value::object();
        own["nativeMainApiUrl"] = "";
        own["isNativeMainNav"] = "1";
        own["nativeMainNavTitle"] = "首页";
        testing::installSettings(own);

        page = std::make_shared<MainViewController>();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setRootViewController(ui::NavigationController::create(page));
        window->makeKeyAndVisible();
        window->layoutTree();
        bench::scheduler().runPending();
        show();
        scrollThrough(); // every cell once, so that every picture is fetched
        bench::scheduler().runUntil([] { return false; }, std::chrono::milliseconds(1500));
        page->collectionView->setContentOffset({0, 0});
        window->layoutTree();
    }
    ~ShownHome() {
        window->setRootViewController(nullptr);
        testing::installSettings(settings);
    }
    void show(const fnd::Value& answerValue) {
        page->dataArray.clear();
        page->updateDataWithDic(answerValue);
        window->layoutTree();
    }
    void show() { show(parse(answer)); }
    // Returns the number of screens laid out.
    int scrollThrough() {
        auto& list = *page->collectionView;
        const double screen = list.bounds().height();
        int screens = 0;
        for (double y = 0; y < list.contentSize().height; y += screen, ++screens) {
            list.setContentOffset({0, y});
            window->layoutTree();
        }
        return screens;
    }
};

ShownHome& shownHome() {
    static auto* home = new ShownHome; // lives until the program ends (its server with it)
    return *home;
}

void NativeHomeParse(benchmark::State& state) {
    const std::string answer = homeAnswer("https://shop.example.com/img");
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(answer));
}
BENCHMARK(NativeHomeParse)->Unit(benchmark::kMillisecond);

void NativeHomeRecords(benchmark::State& state) {
    const std::string answer = homeAnswer("https://shop.example.com/img");
    const PageMetrics metrics = PageMetrics::current();
    std::size_t sections = 0;
    const fnd::Value value = parse(answer);
    for (auto _ : state) {
        auto rows = dealHomeModules(records::entry(value, "all_data"), metrics);
        sections = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["sections"] = static_cast<double>(sections);
    state.counters["answer_kB"] = static_cast<double>(answer.size()) / 1024;
}
BENCHMARK(NativeHomeRecords)->Unit(benchmark::kMillisecond);

void NativeHome1000(benchmark::State& state) {
    auto& home = shownHome();
    for (auto _ : state) {
        // The answer is read on the request's worker and freed on the copy's, as in the app.
        state.PauseTiming();
        auto answer = std::make_unique<fnd::Value>(parse(home.answer));
        state.ResumeTiming();
        home.show(*answer);
        benchmark::DoNotOptimize(home.page->collectionView->visibleCells());
        state.PauseTiming();
        answer.reset();
        state.ResumeTiming();
    }
    state.counters["sections"] = static_cast<double>(home.page->collectionView->numberOfSections());
    state.counters["cells_shown"] = static_cast<double>(home.page->collectionView->visibleCells().size());
}
BENCHMARK(NativeHome1000)->Unit(benchmark::kMillisecond);

void NativeHomeCopy(benchmark::State& state) {
    const fnd::Value answer = parse(homeAnswer("https://shop.example.com/img"));
    const PageCopy copy("mainData.plist", "bench", CopyShape::HomeAnswer);
    for (auto _ : state)
        copy.store(answer);
}
BENCHMARK(NativeHomeCopy)->Unit(benchmark::kMillisecond);

void NativeHomeScroll(benchmark::State& state) {
    auto& home = shownHome();
    home.show();
    int screens = 0;
    for (auto _ : state)
        screens = home.scrollThrough();
    home.page->collectionView->setContentOffset({0, 0});
    home.window->layoutTree();
    state.counters["screens"] = screens;
}
BENCHMARK(NativeHomeScroll)->Unit(benchmark::kMillisecond);

void NativeHomePng(benchmark::State& state) {
    auto& home = shownHome();
    home.show();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto picture = ui::Painter::snapshot(*home.window);
        bytes = picture ? picture->pngData().size() : 0;
    }
    state.counters["png_kB"] = static_cast<double>(bytes) / 1024;
    if (auto picture = ui::Painter::snapshot(*home.window))
        picture->writePNG(PORTICO_BINARY_DIR "/bench/native-home-1000.png");
}
BENCHMARK(NativeHomePng)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace portico
