// A person's page and the dashboard's reminders in the real window: open a
// person from the list, see relations both ways and the whole timeline, set
// 联系频率 and a lunar birthday, see both on the dashboard, record an
// interaction from the reminder and see it move; the switch for the
// notification at unlock.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { startSession, waitFor } from './lib/session.mjs';
import { texts } from './lib/page.mjs';

const PASSWORD = 'correct-horse-battery-1';
const css = (selector) => By.css(selector);

async function waitForTexts(driver, selector, check, what) {
  let last;
  try {
    await waitFor(async () => check((last = await texts(driver, selector))), what);
  } catch (e) {
    e.message += `; last seen ${JSON.stringify(last)}`;
    throw e;
  }
}

async function openPage(driver, label) {
  for (const row of await driver.findElements(css('.nav-row'))) {
    if ((await row.getText()) === label) {
      await row.click();
      return;
    }
  }
  throw new Error(`no navigation row ${label}`);
}

async function choose(driver, selectName, optionText) {
  for (const option of await driver.findElements(css(`select[name="${selectName}"] option`))) {
    if ((await option.getText()) === optionText) {
      await option.click();
      return;
    }
  }
  throw new Error(`no option ${optionText} in ${selectName}`);
}

async function ok(app, name, args) {
  const reply = await app.invoke(name, args);
  assert.equal(reply.ok, true, `${name}: ${JSON.stringify(reply)}`);
  return reply.value;
}

// Today's lunar month and day as the desktop's calendar gives them.
function lunarToday() {
  const parts = new Intl.DateTimeFormat('zh-CN-u-ca-chinese', { month: 'numeric', day: 'numeric' }).formatToParts(new Date());
  const month = parts.find((p) => p.type === 'month').value;
  return { month: Number(month.replace(/\D/g, '')), day: Number(parts.find((p) => p.type === 'day').value), leap: month.includes('闰') };
}

describe('a person and the reminders', () => {
  let app;
  let driver;
  let zhang;
  before(async () => {
    app = await startSession();
    driver = app.driver;
    await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
    await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(PASSWORD);
    await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys(PASSWORD);
    await driver.findElement(css('.auth-submit')).click();
    await driver.wait(until.elementLocated(css('.sidebar')), 10_000);

    zhang = (await ok(app, 'create_contact', { req: { name: '张三', tags: '朋友', notes: '第一行\n第二行' } })).id;
    const li = (await ok(app, 'create_contact', { req: { name: '李四' } })).id;
    const wang = (await ok(app, 'create_contact', { req: { name: '王五' } })).id;
    await ok(app, 'create_relation', { req: { from_contact_id: zhang, to_contact_id: li, relation_type: '同事' } });
    await ok(app, 'create_relation', { req: { from_contact_id: wang, to_contact_id: zhang, relation_type: '朋友' } });
    for (let i = 0; i < 120; i += 1) {
      const day = new Date(Date.UTC(2020, 0, 1 + i)).toISOString().slice(0, 10);
      await ok(app, 'create_interaction', { req: { contact_id: zhang, interaction_type: '电话', content: `第 ${i + 1} 次`, date: day } });
    }
  });
  after(async () => app?.close());

  test('the person page: fields, both relation directions, the whole timeline, and back to the list as it was', async () => {
    await openPage(driver, '联系人');
    const search = await driver.wait(until.elementLocated(css('.contact-search input')), 10_000);
    await search.sendKeys('张');
    await waitForTexts(driver, '.contact-name', (t) => t.length === 1 && t[0] === '张三', 'the search result');
    await driver.findElement(css('.list-card .contact-name')).click();

    await waitForTexts(driver, '.person-name', (t) => t[0] === '张三', 'the person page');
    assert.deepEqual(await texts(driver, '.person-notes'), ['第一行\n第二行']);
    await waitForTexts(
      driver,
      '.person-relation',
      (t) => t.length === 2 && t[0] === '张三 → 同事 → 李四' && t[1] === '王五 → 朋友 → 张三',
      'both relation directions',
    );
    await waitForTexts(driver, '.person-timeline-item', (t) => t.length === 100, 'the first hundred');
    assert.match((await texts(driver, '.person-timeline-item'))[0], /^2020-04-29/);
    await driver.findElement(css('.person-more')).click();
    await waitForTexts(driver, '.person-timeline-item', (t) => t.length === 120, 'the whole timeline');

    await driver.findElement(css('.person-back')).click();
    await waitFor(async () => (await driver.findElements(css('.person-page'))).length === 0, 'the list again');
    assert.equal(await driver.findElement(css('.contact-search input')).getAttribute('value'), '张');
  });

  test('联系频率 and a lunar birthday show on the dashboard; recording from the reminder moves it', async () => {
    await driver.findElement(css('.list-card .contact-name')).click();
    await waitForTexts(driver, '.person-name', (t) => t[0] === '张三', 'the person page');
    await choose(driver, 'cadence', '每周');
    await waitForTexts(driver, '.person-due', (t) => t[0] === '下次联系：2020-05-06', 'the due date');

    const lunar = lunarToday();
    await choose(driver, 'date_calendar', '农历');
    if (lunar.leap) await driver.findElement(css('input[name="date_leap"]')).click();
    await choose(driver, 'date_month', ['正月', '二月', '三月', '四月', '五月', '六月', '七月', '八月', '九月', '十月', '冬月', '腊月'][lunar.month - 1]);
    const dayOptions = await driver.findElements(css('select[name="date_day"] option'));
    await dayOptions[lunar.day - 1].click();
    await driver.findElement(css('.person-date-add')).click();
    await waitForTexts(driver, '.person-date-label', (t) => t[0] === '生日', 'the saved date');
    assert.match((await texts(driver, '.person-date-text'))[0], /^农历/);

    await driver.findElement(css('.person-back')).click();
    await openPage(driver, '仪表盘');
    await waitForTexts(driver, '.keep-in-touch-row .reminder-name', (t) => t[0] === '张三', 'the reminder');
    assert.match((await texts(driver, '.keep-in-touch-row .reminder-due.overdue'))[0], /^已超期 \d+ 天$/);
    await waitForTexts(driver, '.upcoming-row.today', (t) => t.length === 1 && t[0].includes('张三') && t[0].includes('今天'), 'today’s birthday');

    await driver.findElement(css('.keep-in-touch-row .reminder-record')).click();
    const chosen = await driver.wait(until.elementLocated(css('[role="dialog"] input[name="contact_id"]')), 5000);
    assert.equal(await chosen.getAttribute('value'), zhang);
    await driver.findElement(css('[role="dialog"] .button-save')).click();
    await waitForTexts(
      driver,
      '.keep-in-touch-row .reminder-due',
      (t) => t.length === 1 && /^\d+ 天后$/.test(t[0]),
      'the reminder moved on',
    );
  });

  test('the notification at unlock stays off until switched on in 设置, and the switch is kept', async () => {
    assert.equal((await ok(app, 'get_preferences'))['notify.unlock'], undefined);
    await openPage(driver, '设置');
    const box = await driver.wait(until.elementLocated(css('input[name="notify_unlock"]')), 10_000);
    assert.equal(await box.isSelected(), false);
    await box.click();
    await waitFor(async () => (await ok(app, 'get_preferences'))['notify.unlock'] === 'on', 'the switch stored');

    // An unlock with it on: the host makes the notification after the reply
    // (what it says is the core's tests'); the window goes on working.
    await ok(app, 'lock');
    await ok(app, 'unlock', { password: PASSWORD });
    await openPage(driver, '仪表盘');
    await openPage(driver, '设置');
    await waitFor(async () => driver.findElement(css('input[name="notify_unlock"]')).isSelected(), 'the switch shown on');
    await driver.findElement(css('input[name="notify_unlock"]')).click();
    await waitFor(async () => (await ok(app, 'get_preferences'))['notify.unlock'] === undefined, 'the switch removed');
  });
});
