// Page-side support: marks the document as shown inside the app, so the site's own scripts and style
// sheets can tell (document.documentElement.dataset.qzmApp === "1").
(function () {
    if (document.documentElement) document.documentElement.dataset.qzmApp = "1";
})();
