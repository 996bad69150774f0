// The script that runs first in every frame of every page. It keeps the page-to-native
// binding away from the page, holds the values the render side refers to, answers the render
// side's page calls (engine.h), reports what the protocol has no events for (title, cursor,
// tooltip, focus, context menu) and defines each registered extension, whose
// "native function NAME(...);" declarations become functions that send their calls through
// the binding.
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "platform/cef/library.h"

namespace cefstub {
namespace {

// Values cross as small descriptions: {u} is undefined, {v} a plain value, {n} a number JSON
// cannot hold, such as {n: "NaN"}, and {r, t} an object kept in refs under an id. describe gives a
// new id each time, so one object passed twice may be 1 and then 2, and a later call's rel list
// drops each id separately. run drops those ids first, then performs the op and turns a throw into
// {ok: false, x}. raise throws from a timer because run would catch a direct throw. The binding is
// captured before its deletion, as send still needs it.
constexpr const char* kRuntime = R"JS((() => {
  if (globalThis.__zavRuntime) return;
  const binding = globalThis[BINDING_NAME];
  if (typeof binding !== 'function') return;
  try { delete globalThis[BINDING_NAME]; } catch (e) {}
  const send = (message) => binding(JSON.stringify(message));
  const refs = new Map();
  let nextRef = 1;
  const describe = (value) => {
    const type = typeof value;
    if (value === undefined) return {u: 1};
    if (value === null || type === 'boolean' || type === 'string') return {v: value};
    if (type === 'number') return Number.isFinite(value) ? {v: value} : {n: String(value)};
    if (type === 'bigint' || type === 'symbol') return {v: String(value)};
    const id = nextRef++;
    refs.set(id, value);
    return {r: id, t: type === 'function' ? 'f' : Array.isArray(value) ? 'a' : 'o'};
  };
  const take = (d) => d == null ? undefined : d.u ? undefined : 'r' in d ? refs.get(d.r) : 'n' in d ? Number(d.n) : d.v;
  const ops = {
    global: () => globalThis,
    get: (q) => take(q.o)[q.k],
    has: (q) => q.k in take(q.o),
    set: (q) => { take(q.o)[q.k] = take(q.v); return true; },
    len: (q) => take(q.o).length,
    call: (q) => take(q.f).apply(q.t == null ? globalThis : take(q.t), (q.a || []).map(take)),
    raise: (q) => { setTimeout(() => { throw new Error(q.m); }); },
  };
  const run = (q) => {
    for (const id of q.rel || []) refs.delete(id);
    try { return {ok: true, v: describe(ops[q.op](q))}; }
    catch (e) { return {ok: false, x: String(e && e.message !== undefined ? e.message : e)}; }
  };
  const native = (extension, name, self, args) => {
    send({k: 'native', e: extension, n: name, t: describe(self), a: Array.from(args, describe)});
  };
  Object.defineProperty(globalThis, '__zavRuntime', {value: Object.freeze({run, native})});

  const top = window === window.top;
  let lastTitle = null, lastCursor = null, lastTooltip = null;
  const reportTitle = () => {
    if (!top || document.title === lastTitle) return;
    lastTitle = document.title;
    send({k: 'title', v: lastTitle});
  };
  const editable = (node) => !!node && (node.isContentEditable ||
      (node.tagName === 'INPUT' && !['button', 'checkbox', 'radio', 'submit', 'reset', 'image', 'file', 'hidden', 'range', 'color'].includes(node.type)) ||
      node.tagName === 'TEXTAREA');
  const cursorOf = (node) => {
    if (!(node instanceof Element)) return 'default';
    const cursor = getComputedStyle(node).cursor;
    if (cursor !== 'auto') return cursor;
    if (editable(node)) return 'text';
    return node.closest('a[href]') ? 'pointer' : 'default';
  };
  addEventListener('mousemove', (event) => {
    const cursor = cursorOf(event.target);
    if (cursor !== lastCursor) { lastCursor = cursor; send({k: 'cursor', v: cursor}); }
    const holder = event.target instanceof Element ? event.target.closest('[title]') : null;
    const tooltip = holder ? holder.getAttribute('title') : '';
    if (tooltip !== lastTooltip) { lastTooltip = tooltip; send({k: 'tooltip', v: tooltip}); }
  }, {capture: true, passive: true});
  addEventListener('focusin', (event) => {
    const node = event.target;
    send({k: 'focus', node: node instanceof Element ? {editable: editable(node), tag: node.tagName} : null});
  }, true);
  addEventListener('focusout', (event) => {
    if (!event.relatedTarget) send({k: 'focus', node: null});
  }, true);
  addEventListener('contextmenu', (event) => {
    const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    send({k: 'menu', x: event.clientX, y: event.clientY, link: link ? link.href : '', editable: editable(event.target)});
  }, true);
  const watch = () => {
    reportTitle();
    new MutationObserver(reportTitle).observe(document, {subtree: true, childList: true, characterData: true});
    // Drop-down lists open inside the page, where the frames show them.
    const style = document.createElement('style');
    style.textContent = 'select, ::picker(select) { appearance: base-select; }';
    (document.head || document.documentElement).appendChild(style);
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch, {once: true});
  else watch();
})();
)JS";

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  // The search goes on behind the inserted text. A replacement that contains what it replaces,
  // such as "a" with "aa", would otherwise be found again without end.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// "native function NAME(params);" -> a function that hands its call to the render side.
std::string WireNativeFunctions(const std::string& code, size_t index) {
  // Group 1 is the function's name. The parameter list may span lines but ends at the first
  // closing parenthesis, and the semicolon is required. Static, so that the pattern is compiled
  // once.
  static const std::regex kNative(R"(native\s+function\s+([A-Za-z_$][\w$]*)\s*\([^)]*\)\s*;)");
  std::string wired;
  // Marks the end of the text handled so far. It and the matches point into code, which stays
  // unchanged while wired grows.
  auto last = code.cbegin();
  for (std::sregex_iterator match(code.begin(), code.end(), kNative), end; match != end; ++match) {
    wired.append(last, (*match)[0].first);
    const std::string name = (*match)[1].str();
    // The parameter names are dropped, since arguments carries whatever the page passes. With
    // index 2, "native function add(a, b);" becomes "function add() { return
    // __zavRuntime.native(2, "add", this, arguments); }". The runtime's native only sends a
    // message, so the page's caller gets undefined.
    wired += "function " + name + "() { return __zavRuntime.native(" + std::to_string(index) + ", " +
             Json::valueToQuotedString(name.c_str()) + ", this, arguments); }";
    last = (*match)[0].second;
  }
  // Adds the text behind the last declaration, or the whole code when it has none.
  wired.append(last, code.cend());
  return wired;
}

}  // namespace

// The runtime comes first, because the wired functions call __zavRuntime. An extension's position
// in the list is the number its calls carry, so whoever receives them has to count in the same
// order.
std::string BuildPageScript(const std::string& bindingName,
                            const std::vector<std::pair<std::string, std::string>>& extensions) {
  // Quoting turns the name into a JavaScript string literal, which fits the brackets of
  // globalThis[...] even if the name is not an identifier.
  std::string script = Replace(kRuntime, "BINDING_NAME", Json::valueToQuotedString(bindingName.c_str()));
  // Each extension's code runs at the top level of the script, so its declarations are the
  // page's globals (no eval: a page's content security policy may forbid it).
  for (size_t index = 0; index < extensions.size(); ++index) {
    // The newline ends a line comment on the extension's last line, and the semicolon ends an open
    // last statement, so the next extension is not read as its continuation.
    script += "\n" + WireNativeFunctions(extensions[index].second, index) + "\n;\n";
  }
  return script;
}

}  // namespace cefstub
