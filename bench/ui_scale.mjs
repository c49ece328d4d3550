// The contacts page at scale, in the real window: kinloom-e2e on a copy of a
// generated notebook, driven through WebKitWebDriver like the end-to-end
// suites (their session helper is reused). Reads the page's own user-timing
// measures:
//   "contacts-render"  a new contact list until it is on screen
//   "contacts-search"  one keystroke in the search field until the list shows its result
//   "contacts-order"   choosing the pinyin order until the list shows it
//
//   node bench/ui_scale.mjs --store NOTEBOOK.db [--visits N] [--password TEXT]
//
// Needs a display and a session bus (bench/run provides both), and
// tests/e2e/node_modules. Prints one JSON object on standard output.
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { startSession, waitFor } from '../tests/e2e/lib/session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// The same selenium-webdriver instance the session helper loads.
const { By, Key, until } = createRequire(path.join(here, '..', 'tests', 'e2e', 'package.json'))('selenium-webdriver');

const { values: opts } = parseArgs({
  options: {
    store: { type: 'string' },
    visits: { type: 'string', default: '4' },
    // A generated notebook has no master password: the setup screen sets this one.
    // A store that has one is unlocked with it instead.
    password: { type: 'string', default: 'bench-password-1' },
  },
});
if (!opts.store) throw new Error('--store is required');
const visits = Number(opts.visits);

// Keystrokes typed one at a time, each answered before the next: narrowing
// and widening Latin and Chinese searches over names, companies and tags.
const KEYSTROKES = [
  ...'Mart',
  ...Array(4).fill(Key.BACK_SPACE),
  ...'a',
  Key.BACK_SPACE,
  ...'王伟',
  Key.BACK_SPACE,
  Key.BACK_SPACE,
  ...'客户',
  Key.BACK_SPACE,
  Key.BACK_SPACE,
];

// The same in pinyin: initials, a full syllable and a mix, ü typed as v.
const PINYIN_KEYSTROKES = [
  ...'zw',
  ...Array(2).fill(Key.BACK_SPACE),
  ...'wangw',
  ...Array(5).fill(Key.BACK_SPACE),
  ...'lv',
  ...Array(2).fill(Key.BACK_SPACE),
];

const css = (selector) => By.css(selector);

const measures = (driver, name) =>
  driver.executeScript(
    `return performance.getEntriesByName(arguments[0], 'measure').map((e) => e.duration)`,
    name,
  );

async function signIn(driver) {
  const field = await driver.wait(until.elementLocated(css('input[placeholder="主密码"]')), 20_000);
  const confirmation = await driver.findElements(css('input[placeholder="确认密码"]'));
  await field.sendKeys(opts.password);
  if (confirmation.length > 0) await confirmation[0].sendKeys(opts.password);
  await driver.findElement(css('.auth-submit')).click();
  await driver.wait(until.elementLocated(css('.sidebar')), 20_000, 'the main screen did not open');
}

async function openPage(driver, label) {
  for (const row of await driver.findElements(css('.nav-row'))) {
    if ((await row.getText()).trim() === label) {
      await row.click();
      await waitFor(
        async () => (await driver.executeScript(`return document.querySelector('.page-title')?.textContent`)) === label,
        `the page ${label}`,
      );
      return;
    }
  }
  throw new Error(`no navigation row ${label}`);
}

// Waits until `count()` has stopped growing for `quietMs` after reaching `least`.
async function settle(count, least, quietMs, what) {
  let last = -1;
  let since = Date.now();
  const deadline = Date.now() + 30_000;
  for (;;) {
    const n = await count();
    if (n !== last) {
      last = n;
      since = Date.now();
    } else if (n >= least && Date.now() - since >= quietMs) {
      return n;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const app = await startSession({
  prepare(dirs) {
    mkdirSync(dirs.appData, { recursive: true });
    copyFileSync(opts.store, dirs.store);
    for (const suffix of ['-wal', '-shm']) {
      if (existsSync(opts.store + suffix)) copyFileSync(opts.store + suffix, dirs.store + suffix);
    }
  },
});
try {
  const { driver } = app;
  await signIn(driver);

  // Each visit starts from the dashboard once it shows its counts and has had
  // a moment to finish its loads, as a user would come from it. The page then
  // opens on the 10,000 contacts the store already holds (the visit's first
  // render) and shows the list again as each of its loads answers.
  const opens = [];
  const renders = [];
  let shownCount = '';
  for (let v = 0; v < visits; v++) {
    await openPage(driver, '仪表盘');
    shownCount = await waitFor(
      () =>
        driver.executeScript(
          `const v = document.querySelector('.count-card-value'); return v && v.textContent !== '0' ? v.textContent : null`,
        ),
      'the dashboard counts',
      20_000,
    );
    await new Promise((r) => setTimeout(r, 1000));
    await driver.executeScript(`performance.clearMeasures('contacts-render')`);
    await openPage(driver, '联系人');
    await driver.wait(until.elementLocated(css('.list-card')), 20_000, 'no contact card shown');
    await settle(async () => (await measures(driver, 'contacts-render')).length, 1, 700, 'the contact list');
    const durations = await measures(driver, 'contacts-render');
    opens.push(durations[0]);
    renders.push(durations);
  }

  const field = await driver.findElement(css('.contact-search input'));
  await driver.executeScript(`performance.clearMeasures('contacts-search')`);
  const keystrokes = [];
  for (const key of KEYSTROKES) {
    const before = (await measures(driver, 'contacts-search')).length;
    await field.sendKeys(key);
    await waitFor(async () => (await measures(driver, 'contacts-search')).length > before, 'the search measure');
    const all = await measures(driver, 'contacts-search');
    keystrokes.push(...all.slice(before));
  }
  const finalText = await field.getAttribute('value');

  const pinyinKeystrokes = [];
  for (const key of PINYIN_KEYSTROKES) {
    const before = (await measures(driver, 'contacts-search')).length;
    await field.sendKeys(key);
    await waitFor(async () => (await measures(driver, 'contacts-search')).length > before, 'the search measure');
    const all = await measures(driver, 'contacts-search');
    pinyinKeystrokes.push(...all.slice(before));
  }

  // Switching to the pinyin order, and back, until the list shows it.
  const orderRenders = [];
  for (const choice of [2, 1, 2]) {
    const before = (await measures(driver, 'contacts-order')).length;
    await driver.findElement(css(`.order-choice:nth-of-type(${choice})`)).click();
    await waitFor(async () => (await measures(driver, 'contacts-order')).length > before, 'the order measure');
    if (choice === 2) orderRenders.push((await measures(driver, 'contacts-order')).slice(-1)[0]);
  }

  process.stdout.write(
    JSON.stringify({
      contacts: shownCount,
      opens,
      renders,
      keystrokes,
      finalSearch: finalText,
      pinyinKeystrokes,
      orderRenders,
    }) + '\n',
  );
} finally {
  await app.close();
}
