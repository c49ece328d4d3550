// Every text the window shows, in the light and the dark appearance, against
// what it is drawn on: WCAG AA, 4.5:1, or 3:1 for large text (24 px, or 18.66
// px bold). Read off the real window: the computed colour of each element
// holding text, over the colours of the backgrounds below it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { desktopColorScheme, startSession, waitFor } from './lib/session.mjs';

const PASSWORD = 'contrast-password-1';
const css = (selector) => By.css(selector);

// Runs in the page: every visible text below `root` whose contrast falls short.
const SHORTFALLS = `
const parse = (c) => {
  const m = c.match(/rgba?\\(([^)]+)\\)/);
  if (!m) return null;
  const [r, g, b, a = 1] = m[1].split(/[,\\s/]+/).filter(Boolean).map(Number);
  return [r, g, b, a];
};
const over = (top, bottom) => {
  const a = top[3];
  return [0, 1, 2].map((i) => top[i] * a + bottom[i] * (1 - a)).concat(1);
};
const background = (el) => {
  const layers = [];
  for (let e = el; e; e = e.parentElement) {
    const s = getComputedStyle(e);
    const c = parse(s.backgroundColor);
    if (c && c[3] > 0) layers.push(c);
    if (c && c[3] === 1) break;
  }
  let colour = parse(getComputedStyle(document.documentElement).backgroundColor) ?? [255, 255, 255, 1];
  if (colour[3] < 1) colour = over(colour, [255, 255, 255, 1]);
  for (const layer of layers.reverse()) colour = over(layer, colour);
  return colour;
};
const channel = (v) => {
  const s = v / 255;
  return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
};
const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
const ratio = (a, b) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};
const out = [];
const seen = new Set();
for (const el of document.querySelectorAll('body *')) {
  const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
  const field = el.matches('input:not([type=hidden]):not([type=checkbox]), textarea, select') && el.value;
  if (!own && !field) continue;
  if (el.closest('[disabled], [aria-hidden="true"], svg')) continue;
  const s = getComputedStyle(el);
  if (s.visibility !== 'visible' || Number(s.opacity) === 0 || el.getClientRects().length === 0) continue;
  const bg = background(el);
  // A faded text (opacity) is as faint as it looks.
  let opacity = 1;
  for (let e = el; e; e = e.parentElement) opacity *= Number(getComputedStyle(e).opacity);
  const colour = parse(s.color);
  const fg = over([colour[0], colour[1], colour[2], colour[3] * opacity], bg);
  const size = parseFloat(s.fontSize);
  const large = size >= 24 || (size >= 18.66 && Number(s.fontWeight) >= 700);
  const need = large ? 3 : 4.5;
  const got = ratio(fg, bg);
  if (got + 0.005 < need) {
    const text = (own ? el.textContent : el.value).trim().slice(0, 30);
    const key = el.className + '|' + s.color + '|' + bg.join(',');
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(text + ' [' + (el.className || el.tagName) + '] ' + s.color + ' on rgb(' + bg.slice(0, 3).map(Math.round).join(',') + ') ' + got.toFixed(2) + ':1, needs ' + need);
  }
}
return out;
`;

async function openPage(driver, label) {
  for (const row of await driver.findElements(css('.nav-row'))) {
    if ((await row.getText()).trim() === label) {
      await row.click();
      await waitFor(
        async () => (await driver.executeScript('return document.querySelector(".page-title")?.textContent')) === label,
        `the page ${label}`,
      );
      // Lists and charts answer after the title.
      await new Promise((r) => setTimeout(r, 700));
      return;
    }
  }
  throw new Error(`no navigation row ${label}`);
}

async function ok(app, name, args = {}) {
  const reply = await app.invoke(name, args);
  assert.equal(reply.ok, true, `${name}: ${JSON.stringify(reply)}`);
  return reply.value;
}

const localDay = (d) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

// A notebook that shows every kind of text: avatars of each colour, tags,
// relations, interactions, an overdue contact and a birthday today.
async function fill(app) {
  const colours = ['#007aff', '#34c759', '#ff9500', '#ff3b30', '#af52de', '#5856d6', '#ff2d55'];
  const ids = [];
  for (const [i, name] of ['张伟', '王芳', '李娜', '刘强', '陈静', 'Alice', '赵敏'].entries()) {
    const c = await ok(app, 'create_contact', {
      req: { name, company: '星河科技', tags: i % 2 ? '朋友,同事' : '客户', avatar_color: colours[i] },
    });
    ids.push(c.id);
  }
  for (let i = 1; i < ids.length; i++)
    await ok(app, 'create_relation', { req: { from_contact_id: ids[0], to_contact_id: ids[i], relation_type: '同事', notes: '一起做过项目' } });
  await ok(app, 'create_interaction', { req: { contact_id: ids[0], interaction_type: '电话', content: '聊项目', date: '2020-01-02' } });
  await ok(app, 'create_interaction', { req: { contact_id: ids[1], interaction_type: '聚餐', content: '火锅', date: localDay(new Date()) } });
  await ok(app, 'set_contact_cadence', { contactId: ids[0], days: 7 });
  const today = new Date();
  await ok(app, 'save_contact_date', {
    req: { contact_id: ids[1], label: '生日', month: today.getMonth() + 1, day: today.getDate(), lunar: false, leap_month: false },
  });
  return ids;
}

// The screens, each checked where it stands; the answer lists every shortfall.
async function shortfalls(driver) {
  const found = [];
  const check = async (where) => {
    for (const line of await driver.executeScript(SHORTFALLS)) found.push(`${where}: ${line}`);
  };
  await openPage(driver, '仪表盘');
  await check('仪表盘');
  await openPage(driver, '联系人');
  await check('联系人');
  const search = await driver.findElement(css('.contact-search input'));
  await search.sendKeys('张');
  await new Promise((r) => setTimeout(r, 300));
  await check('联系人, a search');
  await search.sendKeys(Key.BACK_SPACE);
  await driver.findElement(css('.order-choice:nth-of-type(2)')).click();
  await new Promise((r) => setTimeout(r, 300));
  await check('联系人, the pinyin order');
  await driver.findElement(css('.list-card .contact-name')).click();
  await driver.wait(until.elementLocated(css('.person-page')), 5000);
  await new Promise((r) => setTimeout(r, 500));
  await check('a person');
  await driver.findElement(css('.person-back')).click();
  await driver.findElement(css('.add-button')).click();
  await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000);
  await check('新增联系人');
  await driver.findElement(css('[role="dialog"] .button-cancel')).click();
  await openPage(driver, '关系网');
  await check('关系网');
  await openPage(driver, '互动记录');
  await check('互动记录');
  await driver.findElement(css('.add-button')).click();
  await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000);
  await driver.findElement(css('[role="dialog"] .date-field-button')).click();
  await new Promise((r) => setTimeout(r, 300));
  await check('记录互动, the calendar open');
  await driver.findElement(css('[role="dialog"] .date-field-button')).click();
  await driver.findElement(css('[role="dialog"] input[name="contact_id_search"]')).click();
  await new Promise((r) => setTimeout(r, 300));
  await check('记录互动, the chooser open');
  await driver.findElement(css('[role="dialog"] input[name="contact_id_search"]')).sendKeys(Key.ESCAPE);
  await driver.findElement(css('[role="dialog"] .button-cancel')).click();
  await openPage(driver, '设置');
  await check('设置');
  return found;
}

for (const scheme of ['default', 'prefer-dark']) {
  describe(`every text reaches AA contrast, ${scheme === 'default' ? 'light' : 'dark'}`, () => {
    let app;
    before(async () => {
      app = await startSession({ prepare: desktopColorScheme(scheme) });
      const { driver } = app;
      await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
      await check(driver, 'the setup screen');
      await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(PASSWORD);
      await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys(PASSWORD);
      await driver.findElement(css('.auth-submit')).click();
      await driver.wait(until.elementLocated(css('.sidebar')), 10_000);
      const dark = await driver.executeScript('return matchMedia("(prefers-color-scheme: dark)").matches');
      assert.equal(dark, scheme === 'prefer-dark');
      await fill(app);
    });
    after(async () => app?.close());
    const setupShortfalls = [];
    async function check(driver, where) {
      for (const line of await driver.executeScript(SHORTFALLS)) setupShortfalls.push(`${where}: ${line}`);
    }

    test('on every page, dialog and popup', async () => {
      const found = [...setupShortfalls, ...(await shortfalls(app.driver))];
      assert.deepEqual(found, []);
    });
  });
}
