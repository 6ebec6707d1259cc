// Tells the app when a video of the page starts playing: posts {url} to "VideoIsPlaying" through the
// app's relay event (the app's handlers are not visible to page scripts).
(function () {
    document.addEventListener("play", function (event) {
        var video = event.target;
        if (!video || video.tagName !== "VIDEO") return;
        var url = video.currentSrc || video.src || "";
        if (!url) return;
        document.dispatchEvent(new CustomEvent("portico-relay", {
            detail: JSON.stringify({name: "VideoIsPlaying", body: {url: url}})
        }));
    }, true);
})();
