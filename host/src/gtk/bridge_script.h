#pragma once
// Injected at document start into the top frame. It only ever carries the
// page's own values to the host; no script text is built from data.

namespace qiongli::host {

inline constexpr const char* kBridgeScript = R"JS((() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.qiongli || window.qiongliHost) return;
  const channel = handlers.qiongli;
  const asError = (e) => e instanceof Error ? e : new Error(typeof e === "string" ? e : String(e && e.message || e));
  const invoke = (command, args) => {
    let sent;
    try {
      sent = channel.postMessage({ command: String(command), args: args === undefined ? {} : args });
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
