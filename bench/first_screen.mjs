// The second start-up floor's page: the program's first screen (the setup
// card) as a static page. kinloom-e2e starts on a throw-away home; once the
// card is on screen, its markup is taken with every stylesheet rule inlined
// and every script removed, so the floor draws the same texts in the same
// fonts, weights and styles without running anything. The fontconfig file the
// program wrote for its web view is copied beside it, since the floor's web
// view must find the same faces the same way.
//
//   node bench/first_screen.mjs --out DIR     writes DIR/first_screen.html and DIR/fonts.conf
//
// Needs a display and a session bus (bench/run provides both).
import { copyFileSync, existsSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { startSession, waitFor } from '../tests/e2e/lib/session.mjs';

const { values: opts } = parseArgs({ options: { out: { type: 'string' } } });
if (!opts.out) throw new Error('--out is required');

const app = await startSession();
try {
  const { driver, dirs } = app;
  await waitFor(
    () => driver.executeScript('return !!document.querySelector(".auth-submit")'),
    'the setup card did not appear',
  );
  const html = await driver.executeScript(`
    const css = [...document.styleSheets]
      .map((sheet) => [...sheet.cssRules].map((rule) => rule.cssText).join('\\n'))
      .join('\\n');
    const copy = document.documentElement.cloneNode(true);
    for (const node of copy.querySelectorAll('script, link, style')) node.remove();
    const style = document.createElement('style');
    style.textContent = css;
    copy.querySelector('head').append(style);
    return '<!DOCTYPE html>' + copy.outerHTML;`);
  if (/kinloom:\/\//.test(html)) throw new Error('the first screen refers to the packed document');
  writeFileSync(path.join(opts.out, 'first_screen.html'), html);

  const fontsDir = path.join(dirs.runtime, 'org.kinloom.Kinloom');
  const conf = existsSync(fontsDir) ? readdirSync(fontsDir).find((f) => f === 'fonts.conf') : undefined;
  if (!conf) throw new Error('the program wrote no fonts.conf');
  copyFileSync(path.join(fontsDir, conf), path.join(opts.out, 'fonts.conf'));
} finally {
  await app.close();
}
