// Injected at document start into the packed document's top frame: the one
// way the document reaches the core. window.__KINLOOM__.invoke(name, args)
// resolves with the command's JSON value and rejects with its error value
// (for the core's failures, the message text as a plain string).
(() => {
    'use strict';
    const channel = window.webkit.messageHandlers.kinloom;
    const invoke = (name, args) => {
        let text;
        try {
            text = JSON.stringify(args === undefined || args === null ? {} : args);
        } catch (e) {
            return Promise.reject(String(e && e.message ? e.message : e));
        }
        // The reply is "1" or "0" (resolve or reject) followed by JSON text.
        return channel.postMessage({ name: String(name), args: text }).then((reply) => {
            const value = JSON.parse(reply.slice(1));
            if (reply[0] === '1') return value;
            throw value;
        });
    };
    Object.defineProperty(window, '__KINLOOM__', {
        value: Object.freeze({ invoke }),
        writable: false,
        configurable: false,
        enumerable: false,
    });
})();
