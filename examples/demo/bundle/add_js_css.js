// Page-side style support: addNewStyle(cssText) adds one style sheet to the page (the app passes the
// site style sheet it keeps after each load). Calling it again with the same text adds nothing.
(function () {
    var added = {};
    window.addNewStyle = function (cssText) {
        if (typeof cssText !== "string" || cssText.length === 0 || added[cssText]) return;
        var install = function () {
            var style = document.createElement("style");
            style.type = "text/css";
            style.appendChild(document.createTextNode(cssText));
            (document.head || document.documentElement).appendChild(style);
            added[cssText] = true;
        };
        if (document.head || document.documentElement) install();
        else document.addEventListener("DOMContentLoaded", install);
    };
})();
