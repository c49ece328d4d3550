// Choosing people and days in the real window: the contact chooser with the
// contacts page's search (pinyin too) in every dialog and on the graph, the
// one date rule of the interaction dialog and its whole-month calendar at both
// window sizes, one save per double-click, and the relations page with
// thousands of relations.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { startSession, waitFor } from './lib/session.mjs';
import { chooseContact, clickButton, texts } from './lib/page.mjs';

const PASSWORD = 'chooser-password-1';
const css = (selector) => By.css(selector);

async function ok(app, name, args = {}) {
  const reply = await app.invoke(name, args);
  assert.equal(reply.ok, true, `${name}: ${JSON.stringify(reply)}`);
  return reply.value;
}

async function openPage(driver, label) {
  for (const row of await driver.findElements(css('.nav-row'))) {
    if ((await row.getText()).trim() === label) {
      await row.click();
      await waitFor(async () => (await texts(driver, '.page-title'))[0] === label, `the page ${label}`);
      return;
    }
  }
  throw new Error(`no navigation row ${label}`);
}

const dialogOpen = async (driver) => (await driver.findElements(css('[role="dialog"]'))).length > 0;

async function windowSize(driver, width, height) {
  await driver.manage().window().setRect({ width, height });
  await waitFor(
    async () => JSON.stringify(await driver.executeScript('return [innerWidth, innerHeight]')) !== '[0,0]',
    'the resize',
  );
}

describe('choosing people and days', () => {
  let app;
  let driver;
  let people;
  before(async () => {
    app = await startSession();
    driver = app.driver;
    await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
    await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(PASSWORD);
    await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys(PASSWORD);
    await driver.findElement(css('.auth-submit')).click();
    await driver.wait(until.elementLocated(css('.sidebar')), 10_000);
    // Two thousand people, among them the ones the tests look for.
    const contacts = Array.from({ length: 2000 }, (_, i) => ({ name: `联系人${i}`, company: '', tags: '' }));
    contacts.push({ name: '张伟', company: '星河', tags: '' }, { name: '赵四', company: '', tags: '' });
    await ok(app, 'import_records', { data: { contacts, relations: [], interactions: [] }, dry_run: false });
    people = await ok(app, 'get_contacts');
  });
  after(async () => app?.close());

  const idOf = (name) => people.find((c) => c.name === name).id;

  test('记录互动: the chooser finds 张伟 by initials; the date is read as a day or refused; a double-click saves once', async () => {
    await openPage(driver, '互动记录');
    await driver.findElement(css('.add-button')).click();
    await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000);
    await chooseContact(driver, 'contact_id', 'zw', '张伟');
    assert.equal(await driver.findElement(css('[role="dialog"] input[name="contact_id"]')).getAttribute('value'), idOf('张伟'));

    const date = await driver.findElement(css('[role="dialog"] input[name="date"]'));
    for (const [typed, problem] of [
      ['2026-13-45', '日期无效: 月份应在 1 到 12 之间'],
      ['明天', '日期无效: 明天 不是 YYYY-MM-DD 格式的日期'],
      ['', '日期无效: 请填写日期'],
    ]) {
      await date.sendKeys(Key.chord(Key.CONTROL, 'a'));
      await date.sendKeys(Key.BACK_SPACE);
      if (typed) await date.sendKeys(typed);
      await driver.findElement(css('[role="dialog"] .button-save')).click();
      await waitFor(async () => (await texts(driver, '.dialog-failure-sentence'))[0] === problem, problem);
    }
    assert.equal((await ok(app, 'get_interactions')).length, 0);

    await date.sendKeys(Key.chord(Key.CONTROL, 'a'));
    await date.sendKeys('20261201');
    const save = await driver.findElement(css('[role="dialog"] .button-save'));
    await driver.actions().doubleClick(save).perform();
    await waitFor(async () => !(await dialogOpen(driver)), 'the dialog closed').catch(async (e) => {
      e.message += ` ${JSON.stringify(await texts(driver, '[role="dialog"]'))} ${await date.getAttribute('value')}`;
      throw e;
    });
    await new Promise((r) => setTimeout(r, 500));
    const stored = await ok(app, 'get_interactions');
    assert.equal(stored.length, 1);
    assert.equal(stored[0].date, '2026-12-01');
  });

  test('the calendar shows the whole month inside the dialog at 800 x 560 and at 1280 x 800', async () => {
    for (const [width, height] of [
      [400, 300],
      [1280, 800],
    ]) {
      await windowSize(driver, width, height);
      await driver.findElement(css('.add-button')).click();
      await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000);
      const date = await driver.findElement(css('[role="dialog"] input[name="date"]'));
      // A month of six weeks, as many rows as any has.
      await date.sendKeys(Key.chord(Key.CONTROL, 'a'));
      await date.sendKeys('2026-08-15');
      await driver.findElement(css('[role="dialog"] .date-field-button')).click();
      await driver.wait(until.elementLocated(css('.date-calendar')), 5000);
      const hidden = await driver.executeScript(`
        return [...document.querySelectorAll('.date-calendar .date-day')].filter((b) => {
          const r = b.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return r.bottom > innerHeight || r.top < 0 || !(hit === b || b.contains(hit));
        }).map((b) => b.textContent);`);
      assert.equal((await texts(driver, '.date-calendar .date-day')).length, 31);
      assert.deepEqual(hidden, [], `days cut off at ${width} x ${height}`);
      // A day picked there is the field's.
      await driver.findElement(css('.date-calendar [aria-label="2026年8月31日"]')).click();
      assert.equal(await date.getAttribute('value'), '2026-08-31');
      await driver.findElement(css('[role="dialog"] .button-cancel')).click();
    }
  });

  test('添加关系 and the graph: the same chooser, pinyin included; a double-click adds one relation', async () => {
    await openPage(driver, '关系网');
    await driver.findElement(css('.add-button')).click();
    await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000);
    await chooseContact(driver, 'from_contact_id', 'zhangw', '张伟');
    await chooseContact(driver, 'to_contact_id', 'zs', '赵四');
    const save = await driver.findElement(css('[role="dialog"] .button-save'));
    await driver.actions().doubleClick(save).perform();
    await waitFor(async () => !(await dialogOpen(driver)), 'the dialog closed');
    await new Promise((r) => setTimeout(r, 500));
    const relations = await ok(app, 'get_relations');
    assert.equal(relations.length, 1);
    assert.deepEqual([relations[0].from_contact_id, relations[0].to_contact_id], [idOf('张伟'), idOf('赵四')]);

    await clickButton(driver, '图谱');
    const picker = await driver.wait(until.elementLocated(css('[aria-label="中心联系人"]')), 10_000);
    await picker.sendKeys('zw');
    await waitFor(async () => (await texts(driver, '.contact-choice'))[0] === '张伟', 'the pinyin match');
    await driver.findElement(css('.contact-choice')).click();
    await waitFor(async () => (await texts(driver, '.graph-person')).some((t) => t.startsWith('赵四')), "张伟's network");
    await clickButton(driver, '列表');
  });

  test('the relations page with 5,000 relations: reading, never "none", then a window of cards', async () => {
    const ids = people.map((c) => c.id);
    const relations = Array.from({ length: 5000 }, (_, i) => ({
      from_contact_id: ids[i % ids.length],
      to_contact_id: ids[(i + 1) % ids.length],
      relation_type: '同事',
      label: '',
      notes: '',
    }));
    await ok(app, 'import_records', { data: { contacts: [], relations, interactions: [] }, dry_run: false });
    await openPage(driver, '仪表盘');
    // What the page says from the click until its cards are there.
    const seen = await driver.executeAsyncScript(`
      const done = arguments[0];
      const said = new Set();
      const row = [...document.querySelectorAll('.nav-row')].find((r) => r.textContent.trim() === '关系网');
      row.click();
      const look = () => {
        const empty = document.querySelector('.empty-text');
        if (empty) said.add(empty.textContent);
        const loading = document.querySelector('.list-loading');
        if (loading) said.add(loading.textContent);
        if (document.querySelector('.relation-line')) done([...said]);
        else requestAnimationFrame(look);
      };
      look();`);
    assert.ok(!seen.includes('还没有关系记录，先添加联系人再建立关系'), JSON.stringify(seen));
    const cards = await driver.findElements(css('.list-card'));
    assert.ok(cards.length > 0 && cards.length < 100, `${cards.length} cards rendered`);
    // The graph is a click away at once.
    await clickButton(driver, '图谱');
    await driver.wait(until.elementLocated(css('[aria-label="中心联系人"]')), 2000);
    await clickButton(driver, '列表');
  });

  test('导出 vCard double-clicked writes one file', async () => {
    await openPage(driver, '设置');
    const before = readdirSync(app.dirs.downloads).length;
    const button = await waitFor(async () => {
      for (const b of await driver.findElements(css('.settings-export'))) if ((await b.getText()).trim() === '导出 vCard') return b;
      return false;
    }, 'the vCard button');
    await driver.actions().doubleClick(button).perform();
    await waitFor(async () => readdirSync(app.dirs.downloads).length > before, 'the file');
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(readdirSync(app.dirs.downloads).length, before + 1, JSON.stringify(readdirSync(app.dirs.downloads)));
  });
});
