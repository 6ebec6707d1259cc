/*
 * Shows GTK's native open dialog for device::FilePicker and reports the chosen path. The installed
 * backend builds the dialog and hands the caller's callback to the response signal; onResponse
 * then answers once and releases both the dialog and the callback's holder.
 */
#include "gtk/DesktopFilePicker.h"

#include "gtk/Guarded.h"
#include "platform/device/FilePicker.h"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

namespace portico::gtk {
namespace {

GtkWindow* firstWindow() {
    GListModel* windows = gtk_window_get_toplevels();
    if (g_list_model_get_n_items(windows) == 0) return nullptr;
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(windows, 0));
    // g_list_model_get_item returns a new reference, which is dropped here; the pointer stays
    // valid as long as the window remains in the toplevel list.
    g_object_unref(window); // the list keeps it
    return window;
}

struct Pending {
    device::FilePicker::Done done;
};

void onResponse(GtkNativeDialog* dialog, int response, gpointer data) {
    // Takes over the object allocated when the signal was connected, so it is freed on return.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
            // A chosen file without a local path, such as one on some remote mounts, gives null
            // here and is reported like a cancelled dialog.
            if (char* local = g_file_get_path(file)) {
                path = local;
                g_free(local);
            }
            g_object_unref(file);
        }
    }
    // The dialog goes away before the callback runs, so the callback can open another one. The
    // unref releases the reference obtained at creation, which kept the dialog alive while it was
    // shown.
    gtk_native_dialog_destroy(dialog);
    g_object_unref(dialog);
    guarded("device", "file chooser answer", [&] {
        if (pending->done) pending->done(path);
    });
}

} // namespace

void installDesktopFilePicker() {
    device::FilePicker::setBackend([](const device::FilePickRequest& request, device::FilePicker::Done done) {
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
            request.title.c_str(), firstWindow(), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        // Without MIME types no filter is added, and the dialog doesn't restrict the files
        // offered.
        if (!request.mimeTypes.empty()) {
            GtkFileFilter* filter = gtk_file_filter_new();
            for (const auto& type : request.mimeTypes)
                gtk_file_filter_add_mime_type(filter, type.c_str());
            gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
            // The chooser holds its own reference to the filter, so the local one is released.
            g_object_unref(filter);
        }
        g_signal_connect(dialog, "response", G_CALLBACK(onResponse), new Pending{std::move(done)});
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
}

} // namespace portico::gtk
