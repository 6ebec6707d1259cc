/* portico-bare-webkit: the yardstick of the whole-app benchmarks. A plain WebKitGTK 6.0 window with one
 * script-message handler that answers each message by evaluating the callback it names, loading the
 * address it is given. It gives the page the same function the application does, QZMJSBridge(message),
 * so one page runs in both.
 *
 *   portico-bare-webkit [--mode object|text|relay] [--data DIR] URL
 *
 * Modes (how a message travels from the page to the handler):
 *   object  the page posts the message object to a handler of its own world (the plainest echo);
 *   text    the same, posting JSON.stringify(message);
 *   relay   the application's shape: the page dispatches an event with the JSON text, a script of a
 *           private world takes it and posts {body, origin, top} as JSON text to a handler of that world.
 * --data keeps cookies and site data in DIR (as the application does in its home); without it the
 * session is ephemeral. */
#include <webkit/webkit.h>

#include <stdio.h>
#include <string.h>

#define HANDLER "local_tevlan_obj"
#define WORLD "bare-bridge"
/* The answer has the size and shape of the application's answer to "getVersion". */
#define ANSWER "\"1.0.0\""

typedef enum { MODE_OBJECT, MODE_TEXT, MODE_RELAY } Mode;

static WebKitWebView* web_view;

static const char* page_function(Mode mode) {
    switch (mode) {
    case MODE_OBJECT:
        return "function QZMJSBridge(m){window.webkit.messageHandlers." HANDLER ".postMessage(m)}";
    case MODE_TEXT:
        return "function QZMJSBridge(m){window.webkit.messageHandlers." HANDLER
               ".postMessage(JSON.stringify(m))}";
    case MODE_RELAY:
        break;
    }
    return "function QZMJSBridge(m){document.dispatchEvent("
           "new CustomEvent('bare-relay',{detail:JSON.stringify(m),cancelable:true}))}";
}

static const char* const relay_listener =
    "document.addEventListener('bare-relay',function(e){"
    "if(typeof e.detail!=='string')return;e.preventDefault();"
    "var m;try{m=JSON.parse(e.detail)}catch(x){return}"
    "window.webkit.messageHandlers." HANDLER ".postMessage("
    "JSON.stringify({body:m,origin:String(self.origin),top:self===top}))},true);";

/* The callback name of a message: a plain identifier path, or NULL. */
static char* callback_of(JSCValue* message) {
    if (!jsc_value_is_object(message)) return NULL;
    JSCValue* name = jsc_value_object_get_property(message, "callbackMethod");
    char* text = jsc_value_is_string(name) ? jsc_value_to_string(name) : NULL;
    g_object_unref(name);
    if (!text) return NULL;
    for (const char* c = text; *c; ++c) {
        if (!g_ascii_isalnum(*c) && *c != '_' && *c != '$' && *c != '.') {
            g_free(text);
            return NULL;
        }
    }
    return text;
}

static void on_message(WebKitUserContentManager* manager, JSCValue* value, gpointer data) {
    (void)manager;
    const Mode mode = GPOINTER_TO_INT(data);
    JSCValue* message = NULL;
    if (mode == MODE_OBJECT) {
        message = g_object_ref(value);
    } else {
        char* json = jsc_value_to_string(value);
        message = jsc_value_new_from_json(jsc_value_get_context(value), json);
        g_free(json);
        if (mode == MODE_RELAY && message) {
            JSCValue* body = jsc_value_object_get_property(message, "body");
            g_object_unref(message);
            message = body;
        }
    }
    char* callback = message ? callback_of(message) : NULL;
    if (message) g_object_unref(message);
    if (!callback) return;
    char* script = g_strdup_printf("%s(%s)", callback, ANSWER);
    webkit_web_view_evaluate_javascript(web_view, script, -1, NULL, NULL, NULL, NULL, NULL);
    g_free(script);
    g_free(callback);
}

static WebKitUserContentManager* content_manager(Mode mode) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    const char* world = mode == MODE_RELAY ? WORLD : NULL;
    WebKitUserScript* script =
        webkit_user_script_new(page_function(mode), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    if (mode == MODE_RELAY) {
        script =
            webkit_user_script_new_for_world(relay_listener, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, NULL, NULL);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }
    webkit_user_content_manager_register_script_message_handler(manager, HANDLER, world);
    g_signal_connect(manager, "script-message-received::" HANDLER, G_CALLBACK(on_message),
                     GINT_TO_POINTER(mode));
    return manager;
}

static gboolean on_close(GtkWindow* window, gpointer loop) {
    (void)window;
    g_main_loop_quit(loop);
    return FALSE;
}

static int usage(void) {
    fputs("usage: portico-bare-webkit [--mode object|text|relay] [--data DIR] URL\n", stderr);
    return 2;
}

int main(int argc, char** argv) {
    Mode mode = MODE_OBJECT;
    const char* data = NULL;
    const char* url = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
            const char* name = argv[++i];
            if (strcmp(name, "object") == 0)
                mode = MODE_OBJECT;
            else if (strcmp(name, "text") == 0)
                mode = MODE_TEXT;
            else if (strcmp(name, "relay") == 0)
                mode = MODE_RELAY;
            else
                return usage();
        } else if (strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            data = argv[++i];
        } else if (!url && argv[i][0] != '-') {
            url = argv[i];
        } else {
            return usage();
        }
    }
    if (!url) return usage();
    if (!gtk_init_check()) {
        fputs("portico-bare-webkit: cannot open a display\n", stderr);
        return 1;
    }

    WebKitNetworkSession* session = NULL;
    if (data) {
        char* cache = g_build_filename(data, "cache", NULL);
        session = webkit_network_session_new(data, cache);
        g_free(cache);
        char* cookies = g_build_filename(data, "cookies.sqlite", NULL);
        webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                                     cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        g_free(cookies);
    } else {
        session = webkit_network_session_new_ephemeral();
    }
    WebKitUserContentManager* manager = content_manager(mode);
    web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                            "user-content-manager", manager, NULL));

    GMainLoop* loop = g_main_loop_new(NULL, FALSE);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 375, 667);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(web_view));
    g_signal_connect(window, "close-request", G_CALLBACK(on_close), loop);
    gtk_window_present(GTK_WINDOW(window));
    webkit_web_view_load_uri(web_view, url);

    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_object_unref(manager);
    g_object_unref(session);
    return 0;
}
