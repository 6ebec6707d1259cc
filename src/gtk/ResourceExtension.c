/* The web process side of local resource replacement: while the routing is on, a GET request of a
 * page for an http or https address of the customer's hosts whose tail matches a pattern of the
 * replacement map is sent to the application's local-resource scheme instead, which serves the file
 * from the bundle. The page's own document, when the bundle replaces it as a whole page, is left to
 * the application, which loads the bundle's page in its place.
 *
 * The application gives the state as "(bas a(ss))": routing on, the customer's hosts (lower case),
 * and the (pattern, local address) pairs of the map whose files exist, in map order. It comes with
 * the initialisation of each web process and again, as the user message "portico-routing", each time
 * the routing changes.
 *
 * The tail of an address is what follows its host: ":" and the port when there is one, then path,
 * query and fragment. Patterns: "*" any run of characters, "?" one character, the whole tail must
 * match, case-sensitive. Request addresses are never logged.
 *
 * Threads: the web process's main thread only. */
#include <webkit/webkit-web-process-extension.h>

#include <string.h>

typedef struct {
    gboolean enabled;
    GPtrArray* hosts;    /* char* */
    GPtrArray* patterns; /* char* */
    GPtrArray* targets;  /* char*, one per pattern */
} RoutingState;

static RoutingState state = {FALSE, NULL, NULL, NULL};

static void state_clear(void) {
    g_clear_pointer(&state.hosts, g_ptr_array_unref);
    g_clear_pointer(&state.patterns, g_ptr_array_unref);
    g_clear_pointer(&state.targets, g_ptr_array_unref);
    state.enabled = FALSE;
}

static void state_load(GVariant* data) {
    state_clear();
    state.hosts = g_ptr_array_new_with_free_func(g_free);
    state.patterns = g_ptr_array_new_with_free_func(g_free);
    state.targets = g_ptr_array_new_with_free_func(g_free);
    if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(basa(ss))"))) return;
    GVariantIter* hosts = NULL;
    GVariantIter* entries = NULL;
    gboolean enabled = FALSE;
    g_variant_get(data, "(basa(ss))", &enabled, &hosts, &entries);
    const char* host = NULL;
    while (g_variant_iter_loop(hosts, "&s", &host))
        g_ptr_array_add(state.hosts, g_strdup(host));
    const char* pattern = NULL;
    const char* target = NULL;
    while (g_variant_iter_loop(entries, "(&s&s)", &pattern, &target)) {
        g_ptr_array_add(state.patterns, g_strdup(pattern));
        g_ptr_array_add(state.targets, g_strdup(target));
    }
    g_variant_iter_free(hosts);
    g_variant_iter_free(entries);
    state.enabled = enabled;
}

/* "*" and "?" over UTF-8 characters; the whole text must match. */
static gboolean same_char(const char* a, const char* b) {
    const char* next_a = g_utf8_next_char(a);
    const char* next_b = g_utf8_next_char(b);
    return next_a - a == next_b - b && memcmp(a, b, (size_t)(next_a - a)) == 0;
}

static gboolean wildcard_match(const char* pattern, const char* text) {
    const char* star = NULL;
    const char* star_text = NULL;
    while (*text) {
        if (*pattern == '*') {
            star = pattern++;
            star_text = text;
        } else if (*pattern && (*pattern == '?' || same_char(pattern, text))) {
            pattern = g_utf8_next_char(pattern);
            text = g_utf8_next_char(text);
        } else if (star) {
            pattern = star + 1;
            star_text = g_utf8_next_char(star_text);
            text = star_text;
        } else {
            return FALSE;
        }
    }
    while (*pattern == '*')
        pattern++;
    return *pattern == '\0';
}

static gboolean host_allowed(const char* host) {
    if (!host || !*host || !state.hosts) return FALSE;
    g_autofree char* lower = g_ascii_strdown(host, -1);
    size_t length = strlen(lower);
    while (length > 0 && lower[length - 1] == '.')
        lower[--length] = '\0';
    for (guint i = 0; i < state.hosts->len; i++) {
        const char* allowed = g_ptr_array_index(state.hosts, i);
        size_t allowed_length = strlen(allowed);
        if (strcmp(lower, allowed) == 0) return TRUE;
        if (length > allowed_length && strcmp(lower + length - allowed_length, allowed) == 0 &&
            lower[length - allowed_length - 1] == '.')
            return TRUE;
    }
    return FALSE;
}

/* The local address that stands in for uri, or NULL. *whole_page tells whether the pattern that matched
 * is the address's whole tail and names a page (".html"): the bundle's page then stands in for the
 * whole page, which the application loads itself when it is the page's own document. */
static const char* replacement_for(const char* uri, gboolean* whole_page) {
    *whole_page = FALSE;
    g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, NULL);
    if (!parsed) return NULL;
    const char* scheme = g_uri_get_scheme(parsed);
    if (!scheme || (g_ascii_strcasecmp(scheme, "http") != 0 && g_ascii_strcasecmp(scheme, "https") != 0))
        return NULL;
    if (!host_allowed(g_uri_get_host(parsed))) return NULL;
    GString* tail = g_string_new(NULL);
    if (g_uri_get_port(parsed) > 0) g_string_append_printf(tail, ":%d", g_uri_get_port(parsed));
    g_string_append(tail, g_uri_get_path(parsed));
    if (g_uri_get_query(parsed)) g_string_append_printf(tail, "?%s", g_uri_get_query(parsed));
    if (g_uri_get_fragment(parsed)) g_string_append_printf(tail, "#%s", g_uri_get_fragment(parsed));
    const char* found = NULL;
    for (guint i = 0; state.patterns && i < state.patterns->len && !found; i++) {
        const char* pattern = g_ptr_array_index(state.patterns, i);
        if (!wildcard_match(pattern, tail->str)) continue;
        found = g_ptr_array_index(state.targets, i);
        *whole_page = strcmp(pattern, tail->str) == 0 && strstr(tail->str, ".html") != NULL;
    }
    g_string_free(tail, TRUE);
    return found;
}

/* Whether the request is for the page's own document: the page shows the address of the load it is
 * starting (or, after a redirect, of the request that was redirected). A frame's document or a
 * resource of the page has an address of its own. */
static gboolean is_page_document(WebKitWebPage* page, WebKitURIRequest* request,
                                 WebKitURIResponse* redirected) {
    const char* shown = webkit_web_page_get_uri(page);
    const char* asked =
        redirected ? webkit_uri_response_get_uri(redirected) : webkit_uri_request_get_uri(request);
    return shown != NULL && asked != NULL && strcmp(shown, asked) == 0;
}

static gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected,
                                gpointer user_data) {
    (void)user_data;
    if (!state.enabled) return FALSE;
    const char* method = webkit_uri_request_get_http_method(request);
    if (method && g_ascii_strcasecmp(method, "GET") != 0)
        return FALSE; /* form posts keep their address and body */
    gboolean whole_page = FALSE;
    const char* target = replacement_for(webkit_uri_request_get_uri(request), &whole_page);
    /* The page's own document replaced as a whole page is the application's to load: rewritten here,
     * the page would take a document of another origin behind the engine's back, and the engine,
     * moving the page to another web process for it, may load the page before it again. */
    if (!target || (whole_page && is_page_document(page, request, redirected))) return FALSE;
    webkit_uri_request_set_uri(request, target);
    return FALSE;
}

static void on_page_created(WebKitWebProcessExtension* extension, WebKitWebPage* page, gpointer user_data) {
    (void)extension;
    (void)user_data;
    g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), NULL);
}

static gboolean on_user_message(WebKitWebProcessExtension* extension, WebKitUserMessage* message,
                                gpointer user_data) {
    (void)extension;
    (void)user_data;
    if (g_strcmp0(webkit_user_message_get_name(message), "portico-routing") != 0) return FALSE;
    state_load(webkit_user_message_get_parameters(message));
    return TRUE;
}

G_MODULE_EXPORT void
webkit_web_process_extension_initialize_with_user_data(WebKitWebProcessExtension* extension,
                                                       GVariant* user_data) {
    state_load(user_data);
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), NULL);
    g_signal_connect(extension, "user-message-received", G_CALLBACK(on_user_message), NULL);
}
