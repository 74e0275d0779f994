// The phone view's script: the ingredient checklist kept for the visit, and 調理モード (one step
// at a time, the screen kept awake where the browser offers the Screen Wake Lock API). The pages
// work without it; nothing is sent anywhere.
"use strict";

(function () {
    // The ticks of the checklist, kept in sessionStorage per recipe.
    function keepTicks() {
        const boxes = Array.from(document.querySelectorAll(".checklist input[type=checkbox]"));
        if (boxes.length === 0)
            return;
        const key = "zelmora-ticks:" + location.pathname;
        let store = null;
        try {
            store = window.sessionStorage;
            const saved = JSON.parse(store.getItem(key) || "[]");
            for (const i of saved)
                if (Number.isInteger(i) && i >= 0 && i < boxes.length)
                    boxes[i].checked = true;
        } catch (e) {
            store = null; // storage refused or unreadable: the ticks last as long as the page
        }
        if (!store)
            return;
        for (const box of boxes) {
            box.addEventListener("change", function () {
                const ticked = [];
                boxes.forEach(function (b, i) {
                    if (b.checked)
                        ticked.push(i);
                });
                try {
                    store.setItem(key, JSON.stringify(ticked));
                } catch (e) {
                    // full or refused: nothing to keep
                }
            });
        }
    }

    function cookMode() {
        const start = document.getElementById("cook");
        const view = document.getElementById("cook-view");
        const items = Array.from(document.querySelectorAll("#steps > li"));
        if (!start || !view || items.length === 0)
            return;
        const steps = items.map(function (li) {
            const heading = li.querySelector("h3");
            const text = li.querySelector("p");
            return { section: heading ? heading.textContent : "", text: text ? text.innerText : li.textContent };
        });
        const count = document.getElementById("cook-count");
        const section = document.getElementById("cook-section");
        const stepText = document.getElementById("cook-step");
        const area = document.getElementById("cook-area");
        const back = document.getElementById("cook-back");
        const next = document.getElementById("cook-next");
        const close = document.getElementById("cook-close");
        const awake = document.getElementById("cook-awake");
        let at = 0;
        let cooking = false;
        let lock = null;

        // The screen stays on while cooking, where the browser can keep it so; the mode works
        // the same without it.
        function keepAwake() {
            if (!cooking || lock || !("wakeLock" in navigator) || document.visibilityState !== "visible")
                return;
            navigator.wakeLock.request("screen").then(function (sentinel) {
                if (!cooking) {
                    sentinel.release().catch(function () {});
                    return;
                }
                lock = sentinel;
                awake.hidden = false;
                sentinel.addEventListener("release", function () {
                    if (lock === sentinel)
                        lock = null;
                    awake.hidden = true;
                });
            }).catch(function () {
                lock = null; // refused (battery saver, no permission): cook without it
            });
        }
        function letSleep() {
            if (lock) {
                const sentinel = lock;
                lock = null;
                sentinel.release().catch(function () {});
            }
            awake.hidden = true;
        }

        function show(i) {
            at = Math.max(0, Math.min(steps.length - 1, i));
            count.textContent = (at + 1) + " / " + steps.length;
            section.textContent = steps[at].section;
            stepText.textContent = steps[at].text;
            back.disabled = at === 0;
            next.textContent = at === steps.length - 1 ? "終わり" : "次へ";
            area.scrollTop = 0;
        }
        function open() {
            cooking = true;
            document.documentElement.classList.add("cooking");
            view.hidden = false;
            show(at);
            next.focus();
            keepAwake();
        }
        function leave() {
            cooking = false;
            letSleep();
            view.hidden = true;
            document.documentElement.classList.remove("cooking");
            start.focus();
        }
        function forward() {
            if (at === steps.length - 1)
                leave();
            else
                show(at + 1);
        }

        start.hidden = false;
        start.addEventListener("click", open);
        close.addEventListener("click", leave);
        next.addEventListener("click", forward);
        back.addEventListener("click", function () {
            show(at - 1);
        });
        // A tap on the step: its left third goes back, the rest on.
        area.addEventListener("click", function (event) {
            const box = area.getBoundingClientRect();
            if (event.clientX - box.left < box.width / 3)
                show(at - 1);
            else if (at < steps.length - 1)
                show(at + 1);
        });
        document.addEventListener("keydown", function (event) {
            if (!cooking)
                return;
            if (event.key === "ArrowRight" || event.key === "PageDown") {
                event.preventDefault();
                if (at < steps.length - 1)
                    show(at + 1);
            } else if (event.key === "ArrowLeft" || event.key === "PageUp") {
                event.preventDefault();
                show(at - 1);
            } else if (event.key === "Escape") {
                leave();
            }
        });
        // The browser lets the lock go when the page is hidden; it is asked for again on return.
        document.addEventListener("visibilitychange", keepAwake);
    }

    function ready() {
        keepTicks();
        cookMode();
    }
    if (document.readyState === "loading")
        document.addEventListener("DOMContentLoaded", ready);
    else
        ready();
})();
