// A session started under the POSIX locale reports navigator.language "C",
// which is no language tag: Intl refuses it, and the chart library builds a
// number formatter from it as it loads, so the document would not start.
// Such a session gets the interface's own language instead. Imported first.
function usable(tag: string): boolean {
  try {
    new Intl.NumberFormat(tag);
    return true;
  } catch {
    return false;
  }
}

if (typeof navigator !== 'undefined' && !usable(navigator.language)) {
  Object.defineProperty(navigator, 'language', { value: 'zh-CN', configurable: true });
}

export {};
