#pragma once
// Injected at document start into the top frame. It only ever carries the
// page's own values to the host; no script text is built from data.

namespace qiongli::host {

// A request crosses as one JSON text, {"command", "args"}: the host reads it
// with a bounded parser and answers anything malformed (a command that is not
// a text) with an error. Whatever cannot even be written as such a text
// (nesting too deep for JSON.stringify) is refused here at once, and so
// is a text longer than the host would take (kMessageLimitBytes: one UTF-16
// unit is at least one UTF-8 byte), so the window's thread never receives it.
inline constexpr const char* kBridgeScript = R"JS((() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.qiongli || window.qiongliHost) return;
  const channel = handlers.qiongli;
  const limit = 12004096;
  const asError = (e) => e instanceof Error ? e : new Error(typeof e === "string" ? e : String(e && e.message || e));
  const invoke = (command, args) => {
    let sent;
    try {
      const message = JSON.stringify({ command, args: args === undefined ? {} : args });
      if (message.length > limit) throw new Error("存档不能超过 2MB");
      sent = channel.postMessage(message);
    } catch (e) {
      return Promise.reject(asError(e));
    }
    return Promise.resolve(sent).then((v) => (v === undefined ? null : v), (e) => { throw asError(e); });
  };
  Object.defineProperty(window, "qiongliHost", {
    value: Object.freeze({ invoke }), enumerable: false, configurable: false, writable: false,
  });
  window.addEventListener("qiongli:ready", () => handlers.qiongliReady.postMessage(true), { once: true });
})();)JS";

}  // namespace qiongli::host
