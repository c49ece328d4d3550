// The contacts page at scale, in the real window: kinloom-e2e on a copy of a
// generated notebook, driven through WebKitWebDriver like the end-to-end
// suites (their session helper is reused). Reads the page's own user-timing
// measures:
//   "contacts-render"  a new contact list until it is on screen
//   "contacts-search"  one keystroke in the search field until the list shows its result
//   "contacts-order"   choosing the pinyin order until the list shows it
//
//   node bench/ui_scale.mjs --store NOTEBOOK.db [--visits N] [--password TEXT]
//                           [--graph-nodes N --graph-edges M] [--only contacts|graph]
//
// Then, on a fresh store of its own (5,000 contacts, 10,000 relations, the
// first contact holding exactly 200 of them), the relations graph:
//   "graph-centre"      choosing a contact until its network is drawn
//   "graph-map-layout"  opening the whole map the first time (layout in the worker)
//   "graph-map-stored"  opening it again from the stored positions
// and the frame times of a two-second pan over the whole map.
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
    // The graph's store; smaller sizes only to try the script out.
    'graph-nodes': { type: 'string', default: '5000' },
    'graph-edges': { type: 'string', default: '10000' },
    // One of the two parts alone, to measure it without waiting for the other.
    only: { type: 'string' },
  },
});
if (opts.only !== undefined && opts.only !== 'contacts' && opts.only !== 'graph')
  throw new Error('--only takes contacts or graph');
const runContacts = opts.only !== 'graph';
const runGraph = opts.only !== 'contacts';
if (runContacts && !opts.store) throw new Error('--store is required');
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

let contactsResult = {};
if (runContacts) {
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

    contactsResult = {
      contacts: shownCount,
      opens,
      renders,
      keystrokes,
      finalSearch: finalText,
      pinyinKeystrokes,
      orderRenders,
    };
  } finally {
    await app.close();
  }
}
if (!runGraph) process.stdout.write(JSON.stringify(contactsResult) + '\n');

// The graph's figures, on a store seeded through the page.
const GRAPH_NODES = Number(opts['graph-nodes']);
const GRAPH_EDGES = Number(opts['graph-edges']);
const HUB_RELATIONS = 200;
if (runGraph) {
  const graphApp = await startSession();
  try {
    const { driver } = graphApp;
    await signIn(driver);
    // Seeded inside the page, one command after another: contacts, the hub's
    // 200 relations, then random pairs up to 10,000 (every contact in one).
    await driver.manage().setTimeouts({ script: 600_000 });
    const seeded = await driver.executeAsyncScript(
      `const [nodes, edges, hub, done] = arguments;
       const invoke = window.__KINLOOM__.invoke;
       const types = ['朋友', '同事', '家人', '客户', '合作伙伴', '同学', '其他'];
       let seed = 7;
       const rand = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed % n);
       (async () => {
         const ids = [];
         for (let i = 0; i < nodes; i++)
           ids.push((await invoke('create_contact', { req: { name: '联系人' + i, avatar_color: '#34c759' } })).id);
         const relate = (a, b) => invoke('create_relation', { req: { from_contact_id: ids[a], to_contact_id: ids[b], relation_type: types[rand(7)] } });
         for (let i = 1; i <= hub; i++) await relate(0, i);
         for (let i = hub + 1; i < nodes; i++) await relate(i, 1 + rand(i - 1));
         for (let e = nodes - 1; e < edges; e++) await relate(1 + rand(nodes - 1), 1 + rand(nodes - 1));
         return ids[0];
       })().then(done, (e) => done('error: ' + e));`,
      GRAPH_NODES,
      GRAPH_EDGES,
      HUB_RELATIONS,
    );
    if (String(seeded).startsWith('error')) throw new Error(seeded);
    const hubName = '联系人0';

    await openPage(driver, '关系网');
    const clickText = async (scope, label) => {
      for (const b of await driver.findElements(css(scope + ' button'))) if ((await b.getText()) === label) return b.click();
      throw new Error('no button ' + label);
    };
    await clickText('[aria-label="列表 / 图谱"]', '图谱');
    await driver.wait(until.elementLocated(css('[aria-label="中心联系人"]')), 20_000);
    const pick = async (name) => {
      await driver.executeScript(`performance.clearMeasures('graph-centre')`);
      const picker = await driver.findElement(css('[aria-label="中心联系人"]'));
      await picker.sendKeys(Key.chord(Key.CONTROL, 'a'));
      await picker.sendKeys(name);
      await driver.wait(until.elementLocated(css('.graph-picker-item')), 20_000).click();
      await waitFor(async () => (await measures(driver, 'graph-centre')).length > 0, 'the centred view', 20_000);
      return (await measures(driver, 'graph-centre'))[0];
    };
    const centre = [];
    for (let v = 0; v < visits; v++) {
      // Away first (to depth two of another contact), so each visit draws the hub afresh.
      if (v > 0) {
        await pick('联系人1');
        await clickText('[aria-label="深度"]', '二度');
        await waitFor(async () => (await measures(driver, 'graph-centre')).length > 1, 'depth two', 20_000);
        await clickText('[aria-label="深度"]', '一度');
        await waitFor(async () => (await measures(driver, 'graph-centre')).length > 2, 'depth one', 20_000);
      }
      centre.push(await pick(hubName));
    }

    await clickText('[aria-label="图谱范围"]', '全图');
    await waitFor(async () => (await measures(driver, 'graph-map-layout')).length > 0, 'the first layout', 120_000);
    const firstLayout = (await measures(driver, 'graph-map-layout'))[0];
    const stored = [];
    for (let v = 0; v < visits; v++) {
      await clickText('[aria-label="图谱范围"]', '以人为中心');
      await clickText('[aria-label="图谱范围"]', '全图');
      await waitFor(async () => (await measures(driver, 'graph-map-stored')).length > v, 'the stored map', 60_000);
    }
    stored.push(...(await measures(driver, 'graph-map-stored')));

    // Two seconds of panning as a drag with the mouse, a step each frame: the
    // mouse events the window would send, from a corner of the map; the gaps
    // between frames.
    await new Promise((r) => setTimeout(r, 1000));
    const frames = await driver.executeAsyncScript(
      `const done = arguments[0];
       const box = document.querySelector('.graph-canvas');
       const rect = box.getBoundingClientRect();
       const target = box.querySelector('canvas:last-of-type') ?? box;
       let x = rect.left + 12;
       let y = rect.top + 12;
       const fire = (type, buttons) =>
         target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window, clientX: x, clientY: y, button: 0, buttons }));
       fire('mousedown', 1);
       const gaps = [];
       let last = performance.now();
       const end = last + 2000;
       const step = (now) => {
         gaps.push(now - last);
         last = now;
         x += Math.sin(now / 300) * 12;
         y += Math.cos(now / 300) * 12;
         fire('mousemove', 1);
         if (now < end) requestAnimationFrame(step);
         else {
           fire('mouseup', 0);
           done(gaps.slice(1));
         }
       };
       requestAnimationFrame(step);`,
    );
    // One line with both parts: bench/window_figures.py reads the last line.
    process.stdout.write(
      JSON.stringify({ ...contactsResult, graph: { nodes: GRAPH_NODES, edges: GRAPH_EDGES, centre, firstLayout, stored, frames } }) +
        '\n',
    );
  } finally {
    await graphApp.close();
  }
}
