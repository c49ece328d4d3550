// The four working pages as a user meets them in the real window: contacts,
// relations, interactions and settings, from the first password to the wipe,
// and the automatic lock after an idle minute.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { startSession, waitFor } from './lib/session.mjs';
import { chooseContact, contactChoices, requestsSettled } from './lib/page.mjs';

const PASSWORD = 'correct-horse-battery-1';

// Texts of every element matching `css`, as the page shows them.
const texts = (driver, css) =>
  driver.executeScript(`return Array.from(document.querySelectorAll(arguments[0]), (e) => e.textContent)`, css);

async function waitForTexts(driver, css, expected, what) {
  let last;
  try {
    await waitFor(async () => {
      last = await texts(driver, css);
      return JSON.stringify(last) === JSON.stringify(expected);
    }, what);
  } catch (e) {
    e.message += `; last seen ${JSON.stringify(last)}`;
    throw e;
  }
}

const css = (selector) => By.css(selector);

async function setUp(driver) {
  await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
  await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(PASSWORD);
  await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys(PASSWORD);
  await driver.findElement(css('.auth-submit')).click();
  await driver.wait(until.elementLocated(css('.sidebar')), 10_000);
}

async function openPage(driver, label) {
  const rows = await driver.findElements(css('.nav-row'));
  for (const row of rows) {
    if ((await row.getText()) === label) {
      await row.click();
      await waitFor(async () => (await texts(driver, '.page-title'))[0] === label || label === '仪表盘', `the page ${label}`);
      return;
    }
  }
  throw new Error(`no navigation row ${label}`);
}

// Replaces a field's text the way a user does: select all, then type.
async function retype(element, text) {
  await element.sendKeys(Key.chord(Key.CONTROL, 'a'));
  if (text === '') await element.sendKeys(Key.BACK_SPACE);
  else await element.sendKeys(text);
}

const dialogField = (driver, name) => driver.findElement(css(`[role="dialog"] [name="${name}"]`));
const dialogOpen = async (driver) => (await driver.findElements(css('[role="dialog"]'))).length > 0;

async function saveDialog(driver) {
  await driver.findElement(css('[role="dialog"] .button-save')).click();
  await waitFor(async () => !(await dialogOpen(driver)), 'the dialog to close');
}

async function choose(driver, selectName, optionText) {
  const options = await driver.findElements(css(`[role="dialog"] select[name="${selectName}"] option, select[name="${selectName}"] option`));
  for (const option of options) {
    if ((await option.getText()) === optionText) {
      await option.click();
      return;
    }
  }
  throw new Error(`no option ${optionText} in ${selectName}`);
}

// Clicks something that asks a question and answers it.
async function answerConfirmation(driver, expectedText, accept) {
  const alert = await driver.wait(until.alertIsPresent(), 5000);
  assert.equal(await alert.getText(), expectedText);
  if (accept) await alert.accept();
  else await alert.dismiss();
}

async function clickDeleteOnCard(driver, cardText) {
  const cards = await driver.findElements(css('.list-card'));
  for (const card of cards) {
    if ((await card.getText()).includes(cardText)) {
      await card.findElement(css('.delete-glyph')).click();
      return;
    }
  }
  throw new Error(`no card showing ${cardText}`);
}

async function clickButton(driver, label) {
  const buttons = await driver.findElements(css('button'));
  for (const b of buttons) {
    if ((await b.getText()).trim() === label) {
      await b.click();
      return;
    }
  }
  throw new Error(`no button ${label}`);
}

// The page shows the store's copy at once and replaces it, typed edits
// included, when its own load answers; wait for that before typing.
async function settingsLoaded(driver, minutes) {
  await waitFor(async () => (await minutes.getAttribute('value')) === '5', 'the settings');
  await requestsSettled(driver);
}

async function storeContacts(app) {
  const reply = await app.invoke('get_contacts', {});
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value;
}

describe('the working pages', () => {
  let app;
  let driver;
  before(async () => {
    app = await startSession();
    driver = app.driver;
    await setUp(driver);
  });
  after(async () => app?.close());

  test('contacts: create, edit, search and delete with both answers', async () => {
    await openPage(driver, '联系人');
    await waitForTexts(driver, '.empty-text', ['还没有联系人，点击「新增联系人」开始添加'], 'the first-use text');

    for (const [name, company, tags] of [
      ['张三', '星河科技', '朋友, VIP'],
      ['李四', '', '同事'],
      ['Alice', 'Acme', ''],
    ]) {
      await driver.findElement(css('.add-button')).click();
      await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000);
      await dialogField(driver, 'name').sendKeys(name);
      if (company) await dialogField(driver, 'company').sendKeys(company);
      if (tags) await dialogField(driver, 'tags').sendKeys(tags);
      await saveDialog(driver);
    }
    // The core orders by name as bytes: Latin before Chinese.
    await waitForTexts(driver, '.contact-name', ['Alice', '张三', '李四'], 'three cards');
    assert.deepEqual(await texts(driver, '.list-card .chip'), ['朋友', 'VIP', '同事']);
    const zhang = (await storeContacts(app)).find((c) => c.name === '张三');
    assert.equal(zhang.tags, '朋友, VIP');
    // No colour sent: the core draws one of its seven.
    assert.ok(['#007aff', '#34c759', '#ff9500', '#ff3b30', '#af52de', '#5856d6', '#ff2d55'].includes(zhang.avatar_color));

    // A blank name is refused and the dialog stays.
    await driver.findElement(css('.add-button')).click();
    await dialogField(driver, 'name').sendKeys('   ');
    await driver.findElement(css('[role="dialog"] .button-save')).click();
    await requestsSettled(driver);
    assert.equal(await dialogOpen(driver), true);
    await driver.findElement(css('[role="dialog"] .button-cancel')).click();
    assert.equal((await storeContacts(app)).length, 3);

    // Edit 李四's company.
    const cards = await driver.findElements(css('.list-card'));
    await cards[2].findElement(css('.contact-edit')).click();
    assert.equal(await driver.findElement(css('.dialog-title')).getText(), '编辑联系人');
    await dialogField(driver, 'company').sendKeys('云海');
    await saveDialog(driver);
    await waitForTexts(driver, '.contact-line', ['Acme', '星河科技', '云海'], 'the edited card');

    // Search: over the name, company and each tag, in any case.
    const search = await driver.findElement(css('input[placeholder="搜索姓名、公司、标签..."]'));
    await search.sendKeys('VIP');
    await waitForTexts(driver, '.contact-name', ['张三'], 'the tag match');
    await retype(search, 'acme');
    await waitForTexts(driver, '.contact-name', ['Alice'], 'the company in another case');
    await retype(search, '云');
    await waitForTexts(driver, '.contact-name', ['李四'], 'one character of a company');
    await retype(search, 'acmex');
    await waitForTexts(driver, '.empty-text', ['没有匹配的联系人'], 'no match');
    await retype(search, '');
    await waitForTexts(driver, '.contact-name', ['Alice', '张三', '李四'], 'every card again');

    // Delete Alice: Cancel keeps her, OK removes her.
    await clickDeleteOnCard(driver, 'Alice');
    await answerConfirmation(driver, '确认删除？\nAlice 的 0 条关系和 0 条互动记录也会一并删除', false);
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual((await storeContacts(app)).map((c) => c.name), ['Alice', '张三', '李四']);
    await clickDeleteOnCard(driver, 'Alice');
    await answerConfirmation(driver, '确认删除？\nAlice 的 0 条关系和 0 条互动记录也会一并删除', true);
    await waitForTexts(driver, '.contact-name', ['张三', '李四'], 'Alice gone');
    assert.deepEqual((await storeContacts(app)).map((c) => c.name), ['张三', '李四']);
  });

  test('relations: add one between two contacts and delete it', async () => {
    await openPage(driver, '关系网');
    await waitForTexts(driver, '.empty-text', ['还没有关系记录，先添加联系人再建立关系'], 'the empty text');
    await driver.findElement(css('.add-button')).click();
    await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000);
    assert.equal(await dialogField(driver, 'relation_type').getAttribute('value'), '朋友');
    await chooseContact(driver, 'from_contact_id', '张三');
    assert.deepEqual(await contactChoices(driver, 'to_contact_id'), ['李四']);
    await chooseContact(driver, 'to_contact_id', 'ls', '李四');
    await choose(driver, 'relation_type', '合作伙伴');
    await dialogField(driver, 'notes').sendKeys('一起创业');
    await saveDialog(driver);
    await waitForTexts(driver, '.relation-type', ['— 合作伙伴 —'], 'the relation card');
    assert.deepEqual(await texts(driver, '.relation-name'), ['张三', '李四']);
    assert.deepEqual(await texts(driver, '.relation-notes'), ['一起创业']);
    const stored = (await app.invoke('get_relations', {})).value;
    assert.equal(stored.length, 1);
    assert.equal(stored[0].label, '');

    await clickDeleteOnCard(driver, '合作伙伴');
    await answerConfirmation(driver, '确认删除？', false);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await app.invoke('get_relations', {})).value.length, 1);
    await clickDeleteOnCard(driver, '合作伙伴');
    await answerConfirmation(driver, '确认删除？', true);
    await waitForTexts(driver, '.empty-text', ['还没有关系记录，先添加联系人再建立关系'], 'the relation gone');
    assert.equal((await app.invoke('get_relations', {})).value.length, 0);
  });

  test('interactions: record two and filter by contact', async () => {
    await openPage(driver, '互动记录');
    await waitForTexts(driver, '.empty-text', ['暂无互动记录'], 'the empty log');
    // The window's own calendar day, as the dialog takes it.
    const today = await driver.executeScript(
      'const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`',
    );
    for (const [who, type, content] of [
      ['张三', '电话', '聊项目'],
      ['李四', '聚餐', ''],
    ]) {
      await driver.findElement(css('.add-button')).click();
      await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000);
      assert.equal(await dialogField(driver, 'date').getAttribute('value'), today);
      await chooseContact(driver, 'contact_id', who);
      await choose(driver, 'interaction_type', type);
      if (content) await dialogField(driver, 'content').sendKeys(content);
      await saveDialog(driver);
    }
    await waitFor(async () => (await texts(driver, '.interaction-name')).length === 2, 'two entries');
    assert.deepEqual((await texts(driver, '.interaction-name')).sort(), ['张三', '李四'].sort());
    assert.deepEqual(await texts(driver, '.interaction-content'), ['聊项目']);
    assert.deepEqual(await texts(driver, '.interaction-date'), [today, today]);

    await chooseContact(driver, 'contact_filter', '李四');
    await waitForTexts(driver, '.interaction-name', ['李四'], 'the filtered log');
    assert.deepEqual(await texts(driver, '.interaction-type'), ['聚餐']);
    await chooseContact(driver, 'contact_filter', '', '所有联系人');
    await waitFor(async () => (await texts(driver, '.interaction-name')).length === 2, 'the whole log again');
  });

  test('settings: save both values; the relation dialog then starts at the saved type', async () => {
    await openPage(driver, '设置');
    const minutes = await driver.findElement(css('input[name="auto_lock_minutes"]'));
    await settingsLoaded(driver, minutes);
    await retype(minutes, '30');
    await retype(await driver.findElement(css('input[name="default_relation_type"]')), '同学');
    await clickButton(driver, '保存设置');
    let saved;
    await waitFor(async () => {
      saved = (await app.invoke('get_settings', {})).value;
      // WebDriver hands objects back with its own key order; compare the fields.
      return saved?.auto_lock_minutes === 30 && saved?.default_relation_type === '同学';
    }, 'the saved settings').catch((e) => {
      e.message += `; stored ${JSON.stringify(saved)}`;
      throw e;
    });

    await openPage(driver, '关系网');
    await driver.findElement(css('.add-button')).click();
    await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000);
    assert.equal(await dialogField(driver, 'relation_type').getAttribute('value'), '同学');
    await driver.findElement(css('[role="dialog"] .button-cancel')).click();
  });

  test('export: the saved file is exactly what export_data gives', async () => {
    await openPage(driver, '设置');
    await clickButton(driver, '导出数据');
    const saved = path.join(app.dirs.downloads, 'kinloom-export.json');
    const expected = Buffer.from((await app.invoke('export_data', {})).value, 'utf8');
    await waitFor(() => existsSync(saved) && readFileSync(saved).length === expected.length, 'the export file');
    assert.deepEqual(readFileSync(saved), expected);
    assert.deepEqual(await texts(driver, '.error-banner'), []);
    // Again: the file gets another name, and the notice says which.
    await clickButton(driver, '导出数据');
    await waitFor(() => existsSync(path.join(app.dirs.downloads, 'kinloom-export (1).json')), 'the second export');
    await waitFor(
      async () => (await texts(driver, '.settings-notice'))[0]?.startsWith('已导出到 下载/kinloom-export (1).json'),
      'the notice naming it',
    );
  });

  test('wipe: either Cancel keeps everything, two OKs return to the setup screen', async () => {
    await openPage(driver, '设置');
    await clickButton(driver, '清除所有数据');
    await answerConfirmation(driver, '确认清除所有数据？此操作不可恢复！', false);
    await clickButton(driver, '清除所有数据');
    await answerConfirmation(driver, '确认清除所有数据？此操作不可恢复！', true);
    await answerConfirmation(driver, '再次确认：真的要清除所有数据吗？', false);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await storeContacts(app)).length, 2);

    await clickButton(driver, '清除所有数据');
    await answerConfirmation(driver, '确认清除所有数据？此操作不可恢复！', true);
    await answerConfirmation(driver, '再次确认：真的要清除所有数据吗？', true);
    await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
    assert.deepEqual(await texts(driver, '.auth-subtitle'), ['设置主密码以保护数据']);
    assert.deepEqual(await app.invoke('check_has_master_password', {}), { ok: true, value: false });
  });
});

describe('auto-lock', () => {
  let app;
  before(async () => {
    app = await startSession();
  });
  after(async () => app?.close());

  test('an idle minute with auto-lock at 1 shows the unlock screen', async () => {
    const { driver } = app;
    await setUp(driver);
    // The page's clock sixty times faster: the idle minute passes in a second.
    await driver.executeScript(`
      const realNow = Date.now.bind(Date);
      const realTimeout = window.setTimeout.bind(window);
      const start = realNow();
      Date.now = () => start + (realNow() - start) * 60;
      window.setTimeout = (fn, ms, ...rest) => realTimeout(fn, (ms ?? 0) / 60, ...rest);
    `);
    await openPage(driver, '设置');
    const minutes = await driver.findElement(css('input[name="auto_lock_minutes"]'));
    await settingsLoaded(driver, minutes);
    await retype(minutes, '1');
    await clickButton(driver, '保存设置');
    await waitFor(async () => (await app.invoke('get_settings', {})).value.auto_lock_minutes === 1, 'the saved time');

    // Polling through WebDriver scripts is not user activity. Half the
    // minute (half a second here) leaves the notebook open.
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(await app.invoke('is_unlocked', {}), { ok: true, value: true });
    await driver.wait(until.elementLocated(css('.auth-submit')), 10_000);
    assert.deepEqual(await texts(driver, '.auth-subtitle'), ['输入主密码解锁']);
    // The lock screen says it was the automatic lock.
    assert.deepEqual(await texts(driver, '.auth-notice'), ['已自动锁定']);
    assert.deepEqual(await app.invoke('is_unlocked', {}), { ok: true, value: false });
  });
});
