// The contacts page at scale, in the real window: kinloom-e2e on a copy of a
// generated notebook, driven through WebKitWebDriver like the end-to-end
// suites (their session helper is reused). Reads the page's own user-timing
// measures:
//   "contacts-render"  a new contact list until it is on screen
//   "contacts-search"  one keystroke in the search field until the list shows its result
//   "contacts-order"   choosing the pinyin order until the list shows it
//   "pinyin-sync"      at the first unlock, computing and saving every name's pinyin
//   "person-render"    opening a person from the list until their page shows
//                      its timeline, for a contact added with 10,000 interactions
// and, timed in the page, saving one edited contact until the list shows it,
// beside reading the whole list (also on the --pinyin-store notebook).
//
//   node bench/ui_scale.mjs --store NOTEBOOK.db [--visits N] [--password TEXT]
//                           [--graph-nodes N --graph-edges M] [--pinyin-store BIG.db]
//                           [--parts contacts,import,graph]
//
// --pinyin-store opens one more store (the large notebook) only to time its
// first unlock's pinyin.
//
//   then the interactions page opened (its filter a contact chooser), a
//   contact chooser opened, and the relations page opened at 200,000
//   relations with the web process's growth meanwhile
//
// Then, on a fresh store of its own (5,000 contacts, 10,000 relations, the
// first contact holding exactly 200 of them), the relations graph:
//   "graph-centre"      choosing a contact until its network is drawn
//   "graph-map-layout"  opening the whole map the first time (layout in the worker)
//   "graph-map-stored"  opening it again from the stored positions
// and the frame times of a two-second pan over the whole map.
//
// And on an empty store, the import dialog with a 10,000-card vCard file
// (made here, as a phone's address book would export it):
//   preview  choosing the file until the dry run's counts are shown
//   import   pressing "导入" until the notice says what was written
// both timed inside the page, from the input's event to the DOM change.
//
// --parts names which of the three to run (all by default).
//
// Needs a display and a session bus (bench/run provides both), and
// tests/e2e/node_modules. Prints one JSON object on standard output.
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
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
    'pinyin-store': { type: 'string' },
    'import-cards': { type: 'string', default: '10000' },
    'import-previews': { type: 'string', default: '3' },
    // Some parts alone, to measure them without waiting for the others.
    parts: { type: 'string', default: 'contacts,import,graph' },
  },
});
const parts = new Set(opts.parts.split(','));
for (const part of parts)
  if (!['contacts', 'import', 'graph', 'save'].includes(part))
    throw new Error('--parts takes contacts, import, graph and save');
const runContacts = parts.has('contacts');
const runGraph = parts.has('graph');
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

// A contact with 10,000 interactions, added to the notebook in one
// import_records call (the generated heavy contacts hold fewer), then its
// page opened from the list `visits` times; the first open is the first
// figure.
const PERSON_NAME = '一万条互动';
const PERSON_INTERACTIONS = 10_000;

// A check that counts an element the list drew again meanwhile as "not yet".
const unlessStale = (check) => async () => {
  try {
    return await check();
  } catch (e) {
    if (e.name === 'StaleElementReferenceError') return false;
    throw e;
  }
};

async function personFigures(driver) {
  await driver.manage().setTimeouts({ script: 120_000 });
  const added = await driver.executeAsyncScript(
    `const [name, count, done] = arguments;
     const invoke = window.__KINLOOM__.invoke;
     const types = ['见面', '电话', '消息', '邮件', '聚餐'];
     (async () => {
       const { id } = await invoke('create_contact', { req: { name } });
       const start = Date.UTC(2016, 0, 1);
       const interactions = [];
       for (let i = 0; i < count; i++)
         interactions.push({
           contact_id: id,
           interaction_type: types[i % types.length],
           content: '第 ' + (i + 1) + ' 次：讨论了下季度的合作计划',
           date: new Date(start + Math.floor((i * 3650) / count) * 86400000).toISOString().slice(0, 10),
         });
       const counts = await invoke('import_records', { data: { contacts: [], relations: [], interactions }, dry_run: false });
       return counts.interactions;
     })().then(done, (e) => done('error: ' + e));`,
    PERSON_NAME,
    PERSON_INTERACTIONS,
  );
  if (added !== PERSON_INTERACTIONS) throw new Error(`added ${added} interactions`);

  // The list is read again when the page is opened anew.
  for (const label of ['仪表盘', '联系人'])
    await waitFor(unlessStale(async () => (await openPage(driver, label), true)), 'the page ' + label);
  await waitFor(unlessStale(async () => (await driver.findElements(css('.list-card'))).length > 0), 'the contact list');
  await waitFor(
    unlessStale(async () => {
      const field = await driver.findElement(css('.contact-search input'));
      if ((await field.getAttribute('value')) === PERSON_NAME) return true;
      await field.clear();
      await field.sendKeys(PERSON_NAME);
      return false;
    }),
    'the search for ' + PERSON_NAME,
  );
  const renders = [];
  for (let v = 0; v < visits; v++) {
    // Looked up and clicked in one go: the list may draw again in between.
    await waitFor(
      unlessStale(async () => {
        const name = await driver.executeScript(
          `return [...document.querySelectorAll('.list-card .contact-name')].find((e) => e.textContent === arguments[0]) ?? null`,
          PERSON_NAME,
        );
        if (!name) return false;
        await driver.executeScript(`performance.clearMeasures('person-render')`);
        await name.click();
        return true;
      }),
      'the card of ' + PERSON_NAME,
      20_000,
    );
    await waitFor(async () => (await measures(driver, 'person-render')).length > 0, 'the person page', 20_000);
    renders.push((await measures(driver, 'person-render'))[0]);
    const heading = await driver.executeScript(
      `return [...document.querySelectorAll('.person-heading')].map((h) => h.textContent).join('|')`,
    );
    if (!heading.includes(`互动记录（${PERSON_INTERACTIONS}）`)) throw new Error('the page showed ' + heading);
    await driver.findElement(css('.person-back')).click();
    await waitFor(unlessStale(async () => (await driver.findElements(css('.person-page'))).length === 0), 'the list again');
  }
  return renders;
}

// Clicks the navigation row `label` inside the page and resolves, after the
// next frame, once `ready` (a selector) is in the document: the time from the
// click to the page on screen, measured in the page.
async function timedOpen(driver, label, ready) {
  return driver.executeAsyncScript(
    `const [label, ready, done] = arguments;
     const row = [...document.querySelectorAll('.nav-row')].find((r) => r.textContent.trim() === label);
     const start = performance.now();
     row.click();
     const look = () => {
       if (document.querySelector(ready)) requestAnimationFrame(() => done(performance.now() - start));
       else requestAnimationFrame(look);
     };
     look();`,
    label,
    ready,
  );
}

// The web process of the program WebDriver started for `home`, and its
// proportional set size in MiB.
function webProcessOf(home) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const exe = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      if (!exe.endsWith('WebKitWebProcess')) continue;
      const ppid = Number(readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      const parentEnv = readFileSync(`/proc/${ppid}/environ`, 'utf8').split('\0');
      if (parentEnv.includes(`HOME=${home}`)) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  throw new Error('no web process found');
}
const pssMiB = (pid) => {
  const line = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').split('\n').find((l) => l.startsWith('Pss:'));
  return Number(line.split(/\s+/)[1]) / 1024;
};

// The pages with a contact chooser, on the 10,000 contacts: the interactions
// page opened from the dashboard, and a chooser opened (the page's filter and
// the dialog's contact), each `visits` times. Then the relations page on
// RELATIONS relations (added to the notebook's own), opened from the
// dashboard, and how much the web process grew meanwhile.
const RELATIONS = 200_000;

async function chooserFigures(driver, home) {
  const pageOpens = [];
  const chooserOpens = [];
  for (let v = 0; v < visits; v++) {
    await openPage(driver, '仪表盘');
    await new Promise((r) => setTimeout(r, 500));
    pageOpens.push(
      await timedOpen(driver, '互动记录', '.interaction-filter-row ~ .windowed-list .list-card, .interaction-filter-row ~ .list-region .empty-text'),
    );
    for (const field of ['input[name="contact_filter_search"]', 'dialog']) {
      if (field === 'dialog') {
        await driver.findElement(css('.add-button')).click();
        await driver.wait(until.elementLocated(css('[role="dialog"] input[name="contact_id_search"]')), 10_000);
      }
      const selector = field === 'dialog' ? '[role="dialog"] input[name="contact_id_search"]' : field;
      await driver.executeScript(`performance.clearMeasures('chooser-open')`);
      await driver.findElement(css(selector)).click();
      await waitFor(async () => (await measures(driver, 'chooser-open')).length > 0, 'the chooser', 10_000);
      chooserOpens.push((await measures(driver, 'chooser-open'))[0]);
      await driver.findElement(css(selector)).sendKeys(Key.ESCAPE);
      if (field === 'dialog') {
        await driver.findElement(css('[role="dialog"] .button-cancel')).click();
      }
    }
  }

  // Relations added until the notebook holds RELATIONS, between its own contacts.
  await driver.manage().setTimeouts({ script: 300_000 });
  const total = await driver.executeAsyncScript(
    `const [want, done] = arguments;
     const invoke = window.__KINLOOM__.invoke;
     const types = ['朋友', '同事', '家人', '客户', '合作伙伴', '同学'];
     (async () => {
       const ids = (await invoke('get_contacts')).map((c) => c.id);
       let have = (await invoke('get_relation_page', {})).total;
       while (have < want) {
         const relations = [];
         for (let i = 0; i < Math.min(50000, want - have); i++) {
           const a = ids[(have + i) % ids.length];
           const b = ids[(have + i * 7 + 1) % ids.length];
           relations.push({ from_contact_id: a, to_contact_id: b === a ? ids[(have + i + 2) % ids.length] : b,
                            relation_type: types[i % types.length], label: '', notes: i % 3 === 0 ? '一起做过项目' : '' });
         }
         const counts = await invoke('import_records', { data: { contacts: [], relations, interactions: [] }, dry_run: false });
         have += counts.relations;
         if (counts.relations === 0) break;
       }
       return have;
     })().then(done, (e) => done('error: ' + e));`,
    RELATIONS,
  );
  if (total !== RELATIONS) throw new Error(`the notebook holds ${total} relations`);
  const relationOpens = [];
  let growth = 0;
  for (let v = 0; v < visits; v++) {
    await openPage(driver, '仪表盘');
    await new Promise((r) => setTimeout(r, 1000));
    const web = webProcessOf(home);
    const before = pssMiB(web);
    relationOpens.push(await timedOpen(driver, '关系网', '.relation-line'));
    // Scrolled through a stretch of the list, as a user would look.
    for (let i = 1; i <= 10; i++) {
      await driver.executeScript(`const l = document.querySelector('.windowed-list'); l.scrollTop = arguments[0];`, i * 20_000);
      await new Promise((r) => setTimeout(r, 100));
    }
    await new Promise((r) => setTimeout(r, 500));
    growth = Math.max(growth, pssMiB(web) - before);
  }
  return { pageOpens, chooserOpens, relations: RELATIONS, relationOpens, relationGrowthMiB: growth };
}

// A session on a copy of `store`.
const sessionOn = (store) =>
  startSession({
    prepare(dirs) {
      mkdirSync(dirs.appData, { recursive: true });
      copyFileSync(store, dirs.store);
      for (const suffix of ['-wal', '-shm']) {
        if (existsSync(store + suffix)) copyFileSync(store + suffix, dirs.store + suffix);
      }
    },
  });

// Saving one edited contact, from the click on 保存 until the list shows the
// change (the dialog gone, the card showing the new company), timed in the
// page; beside it the whole-list read a change used to cost (get_contacts
// answered and parsed).
const SAVE_AND_WAIT = `
  const [company, done] = arguments;
  const t0 = performance.now();
  document.querySelector('[role="dialog"] .button-save').click();
  const check = () => {
    const shown = [...document.querySelectorAll('.list-card')].some((e) => e.textContent.includes(company));
    if (document.querySelector('[role="dialog"]') || !shown) return requestAnimationFrame(check);
    done(performance.now() - t0);
  };
  check();
`;
const RELOAD_LIST = `
  const done = arguments[0];
  const t0 = performance.now();
  window.__KINLOOM__.invoke('get_contacts', {}).then(() => done(performance.now() - t0));
`;

async function saveFigures(driver, rounds = 5) {
  await openPage(driver, '联系人');
  await driver.wait(until.elementLocated(css('.list-card .contact-edit')), 20_000, 'no contact card shown');
  const saves = [];
  const reloads = [];
  for (let i = 0; i < rounds; i++) {
    await driver.executeScript(`document.querySelector('.list-card .contact-edit').click()`);
    const company = await driver.wait(until.elementLocated(css('[role="dialog"] input[name="company"]')), 10_000);
    await company.clear();
    await company.sendKeys(`基准公司${i}`);
    saves.push(await driver.executeAsyncScript(SAVE_AND_WAIT, `基准公司${i}`));
    reloads.push(await driver.executeAsyncScript(RELOAD_LIST));
  }
  return { saves, reloads };
}

// The first unlock's pinyin pass: the store has none stored yet.
const firstPinyin = async (driver) => {
  await waitFor(async () => (await measures(driver, 'pinyin-sync')).length > 0, 'the pinyin of every name', 180_000);
  return (await measures(driver, 'pinyin-sync'))[0];
};

const result = {};
if (runContacts) {
  const app = await sessionOn(opts.store);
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
    // Each key typed alone, answered before the next; its measures.
    const typeEach = async (keys) => {
      const out = [];
      for (const key of keys) {
        const before = (await measures(driver, 'contacts-search')).length;
        await field.sendKeys(key);
        await waitFor(async () => (await measures(driver, 'contacts-search')).length > before, 'the search measure');
        out.push(...(await measures(driver, 'contacts-search')).slice(before));
      }
      return out;
    };
    const keystrokes = await typeEach(KEYSTROKES);
    const finalText = await field.getAttribute('value');
    const pinyinKeystrokes = await typeEach(PINYIN_KEYSTROKES);

    // Switching to the pinyin order, and back, until the list shows it.
    const orderRenders = [];
    for (const choice of [2, 1, 2]) {
      const before = (await measures(driver, 'contacts-order')).length;
      await driver.findElement(css(`.order-choice:nth-of-type(${choice})`)).click();
      await waitFor(async () => (await measures(driver, 'contacts-order')).length > before, 'the order measure');
      if (choice === 2) orderRenders.push((await measures(driver, 'contacts-order')).slice(-1)[0]);
    }

    Object.assign(result, {
      contacts: shownCount,
      opens,
      renders,
      keystrokes,
      finalSearch: finalText,
      pinyinKeystrokes,
      orderRenders,
      pinyinSync: await firstPinyin(driver),
    });
    result.personRenders = await personFigures(driver);
    result.save = await saveFigures(driver);
    result.choosers = await chooserFigures(driver, app.dirs.home);
  } finally {
    await app.close();
  }
}
// Only the save, on --store (a quick look at the one figure).
if (parts.has('save') && !runContacts) {
  const app = await sessionOn(opts.store);
  try {
    await signIn(app.driver);
    result.save = await saveFigures(app.driver, 8);
  } finally {
    await app.close();
  }
}
if (runContacts && opts['pinyin-store']) {
  const bigApp = await sessionOn(opts['pinyin-store']);
  try {
    await signIn(bigApp.driver);
    result.bigPinyinSync = await firstPinyin(bigApp.driver);
    result.bigSave = await saveFigures(bigApp.driver);
  } finally {
    await bigApp.close();
  }
}

// A phone's export of `count` people (vCard 3.0 as Apple writes it): grouped
// labels, several numbers and addresses, categories, folded notes with
// escapes. Every card is a different person.
function vcardFile(count) {
  const families = ['王', '李', '张', '刘', '陈', '杨', '黄', '赵', '吴', '周'];
  const givens = ['伟', '芳', '娜', '敏', '静', '丽', '强', '磊', '洋', '艳', '勇', '军'];
  const latin = ['Ada', 'Grace', 'Alan', 'Edsger', 'Barbara', 'Donald', 'Ken', 'Dennis'];
  const cards = [];
  for (let i = 0; i < count; i++) {
    const n = String(i).padStart(5, '0');
    const chinese = i % 5 !== 0;
    const family = chinese ? families[i % 10] : 'Hopper';
    const given = chinese ? givens[i % 12] + givens[(i >> 3) % 12] : latin[i % 8];
    const lines = ['BEGIN:VCARD', 'VERSION:3.0', `N:${family};${given};;;`];
    if (i % 7 !== 0) lines.push(`FN:${chinese ? family + given : given + ' ' + family}${n}`);
    else lines[2] = `N:${family}${n};${given};;;`;
    lines.push(`ORG:公司${i % 300};部门${i % 9};`, `TITLE:${['经理', '工程师', '设计师', 'Director'][i % 4]}`);
    lines.push(`item1.TEL;type=pref:+86 138 ${n.slice(0, 4)} ${n}`, 'item1.X-ABLabel:_$!<Mobile>!$_');
    if (i % 3 === 0) lines.push(`TEL;type=WORK;type=VOICE:010-6${n}`);
    lines.push(`EMAIL;type=INTERNET;type=HOME;type=pref:person${n}@example.com`);
    if (i % 4 === 0) lines.push(`item2.EMAIL;type=INTERNET:work${n}@example.org`, 'item2.X-ABLabel:工作');
    lines.push(`CATEGORIES:${['朋友', '同事', '客户', '家人'][i % 4]},${['同学', '邻居'][i % 2]}`);
    if (i % 2 === 0) {
      const note = `第一次见面在会议上\\n后来一起吃过饭\\, 聊了很多关于项目的事情；记得问候他的家人。编号 ${n}`;
      // Folded at 75 octets as writers do, a continuation starting with a space.
      const full = `NOTE:${note}`;
      const bytes = Buffer.from(full);
      let at = 0;
      let first = true;
      while (at < bytes.length) {
        let end = Math.min(bytes.length, at + (first ? 75 : 74));
        while (end < bytes.length && (bytes[end] & 0xc0) === 0x80) end--;
        lines.push((first ? '' : ' ') + bytes.subarray(at, end).toString());
        at = end;
        first = false;
      }
    }
    lines.push('PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8U', 'END:VCARD');
    cards.push(lines.join('\r\n'));
  }
  return cards.join('\r\n') + '\r\n';
}

// In the page: the time a file is chosen in the import dialog and the time
// the dry run's counts are on it; the time "导入" is pressed and the time the
// notice shows.
const WATCH_IMPORT = `
  const t = (window.__importTimes = {});
  const seen = (selector, prefix) => {
    const e = document.querySelector(selector);
    return e && e.textContent.startsWith(prefix);
  };
  document.addEventListener('change', (e) => {
    if (e.target.matches('.import-file')) t.chosen = performance.now();
  }, { capture: true });
  document.addEventListener('click', (e) => {
    if (e.target.closest('[role="dialog"] .button-save')) t.pressed = performance.now();
  }, { capture: true });
  new MutationObserver(() => {
    const now = performance.now();
    if (t.chosen && !t.previewed && seen('.import-counts', '将导入')) t.previewed = now;
    if (t.pressed && !t.imported && seen('.import-notice', '已导入')) t.imported = now;
  }).observe(document.body, { childList: true, subtree: true, characterData: true });
`;

if (parts.has('import')) {
  const cards = Number(opts['import-cards']);
  const scratch = mkdtempSync(path.join(os.tmpdir(), 'kinloom-import-bench-'));
  const file = path.join(scratch, `phone-${cards}.vcf`);
  writeFileSync(file, vcardFile(cards));
  const importApp = await startSession();
  try {
    const { driver } = importApp;
    await signIn(driver);
    await openPage(driver, '联系人');
    await driver.executeScript(WATCH_IMPORT);
    const times = () => driver.executeScript('return window.__importTimes');
    const reset = () => driver.executeScript('for (const k in window.__importTimes) delete window.__importTimes[k]');
    const clickLabel = async (label) => {
      for (const b of await driver.findElements(css('button'))) if ((await b.getText()).trim() === label) return b.click();
      throw new Error('no button ' + label);
    };
    const choose = async () => {
      await reset();
      await clickLabel('导入');
      const input = await driver.wait(until.elementLocated(css('[role="dialog"] .import-file')), 10_000);
      await input.sendKeys(file);
      const t = await waitFor(async () => ((await times()).previewed ? times() : null), 'the preview', 60_000);
      const counts = await driver.findElement(css('.import-counts')).getText();
      if (counts !== `将导入 ${cards} 个联系人，跳过 0 个重复`) throw new Error('unexpected counts: ' + counts);
      return t.previewed - t.chosen;
    };
    // Each preview in a newly opened dialog; the last one is then imported.
    const previews = [];
    const runs = Number(opts['import-previews']);
    for (let r = 0; r < runs; r++) {
      previews.push(await choose());
      if (r < runs - 1) {
        await driver.findElement(css('[role="dialog"] .button-cancel')).click();
        await waitFor(async () => (await driver.findElements(css('[role="dialog"]'))).length === 0, 'the dialog to close');
      }
    }
    await driver.findElement(css('[role="dialog"] .button-save')).click();
    const t = await waitFor(async () => ((await times()).imported ? times() : null), 'the import', 120_000);
    const notice = await driver.findElement(css('.import-notice')).getText();
    if (notice !== `已导入 ${cards} 个联系人`) throw new Error('unexpected notice: ' + notice);
    const stored = await importApp.invoke('get_contacts', {});
    if (stored.value.length !== cards) throw new Error(`${stored.value.length} contacts stored, not ${cards}`);
    result.import = { cards, previews, importMs: t.imported - t.pressed };
  } finally {
    await importApp.close();
    rmSync(scratch, { recursive: true, force: true });
  }
}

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
      await driver.wait(until.elementLocated(css('.contact-choice')), 20_000).click();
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
    result.graph = { nodes: GRAPH_NODES, edges: GRAPH_EDGES, centre, firstLayout, stored, frames };
  } finally {
    await graphApp.close();
  }
}
// One line with every part: bench/window_figures.py reads the last line.
process.stdout.write(JSON.stringify(result) + '\n');
