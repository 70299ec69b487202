// Loaded into KWin by Plenwick: tells Plenwick's service on the session bus which window is active
// and which windows of applications there are, and closes the windows Plenwick asks it to close,
// as their close buttons would. The same script runs in KWin 5.27 and KWin 6.
const service = "app.plenwick.Plenwick.KWin";
const path = "/app/plenwick/Plenwick/KWin";
const iface = "app.plenwick.Plenwick.KWin";

function allWindows() {
    return workspace.windowList ? workspace.windowList() : workspace.clientList();
}

function activeWindow() {
    return "activeWindow" in workspace ? workspace.activeWindow : workspace.activeClient;
}

// A window of an application: not the desktop or a panel.
function isApplicationWindow(w) {
    return !!w && !w.desktopWindow && !w.dock;
}

function describe(w) {
    return {
        id: String(w.internalId),
        desktopFileName: String(w.desktopFileName || ""),
        resourceClass: String(w.resourceClass || ""),
        resourceName: String(w.resourceName || ""),
        pid: w.pid > 0 ? w.pid : 0,
        caption: String(w.caption || ""),
    };
}

// gone: a window that is on its way out and may still be listed.
function reportWindows(gone) {
    const windows = allWindows();
    const out = [];
    for (let i = 0; i < windows.length; ++i) {
        if (windows[i] !== gone && isApplicationWindow(windows[i]))
            out.push(describe(windows[i]));
    }
    callDBus(service, path, iface, "Windows", out);
}

function reportActive() {
    const w = activeWindow();
    callDBus(service, path, iface, "Activated", isApplicationWindow(w) ? describe(w) : {});
}

function watch(w) {
    const changed = function () {
        reportWindows();
        if (w === activeWindow())
            reportActive();
    };
    if (w.desktopFileNameChanged)
        w.desktopFileNameChanged.connect(changed);
    if (w.windowClassChanged)
        w.windowClassChanged.connect(changed);
}

function close(ids) {
    const windows = allWindows();
    for (let i = 0; i < windows.length; ++i) {
        const id = String(windows[i].internalId);
        for (let j = 0; j < ids.length; ++j) {
            if (String(ids[j]) === id && isApplicationWindow(windows[i])) {
                windows[i].closeWindow();
                break;
            }
        }
    }
}

// Plenwick answers when it wants windows closed, or with none after a while; then it is asked again.
function waitForCloses() {
    callDBus(service, path, iface, "NextCloses", function (ids) {
        close(ids || []);
        waitForCloses();
    });
}

(workspace.windowAdded || workspace.clientAdded).connect(function (w) {
    watch(w);
    reportWindows();
});
(workspace.windowRemoved || workspace.clientRemoved).connect(function (w) {
    reportWindows(w);
});
(workspace.windowActivated || workspace.clientActivated).connect(function () {
    reportActive();
});

const present = allWindows();
for (let i = 0; i < present.length; ++i)
    watch(present[i]);
reportWindows();
reportActive();
waitForCloses();
