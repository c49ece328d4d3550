// Injected at document start into the packed document's top frame: the one
// way the document reaches the core. window.__KINLOOM__.invoke(name, args)
// resolves with the command's JSON value and rejects with an Error whose
// `message` is the core's text and `kind` its kind ("app_locked",
// "not_found", ...); it reads as its text wherever it is shown.
(() => {
    'use strict';
    // Held from the start: a later script replacing fetch does not reach the core.
    const post = window.fetch.bind(window);
    class CommandError extends Error {
        constructor(message, kind) {
            super(message);
            this.name = 'CommandError';
            this.kind = kind;
        }
        toString() {
            return this.message;
        }
    }
    const invoke = (name, args) => {
        let text;
        let path;
        try {
            text = JSON.stringify(args === undefined || args === null ? {} : args);
            // Lone surrogates become U+FFFD, as in any text sent to the core.
            path = '/.invoke/' + encodeURIComponent(String(name).toWellFormed());
        } catch (e) {
            return Promise.reject(new CommandError(String(e && e.message ? e.message : e), 'invalid_args'));
        }
        // The reply is "1" or "0" (resolve or reject) followed by JSON text.
        return post(path, { method: 'POST', body: text, cache: 'no-store' })
            .then((response) => response.text())
            .then((reply) => {
                const value = JSON.parse(reply.slice(1));
                if (reply[0] === '1') return value;
                throw new CommandError(String(value.message), String(value.kind));
            });
    };
    Object.defineProperty(window, '__KINLOOM__', {
        value: Object.freeze({ invoke }),
        writable: false,
        configurable: false,
        enumerable: false,
    });
})();
