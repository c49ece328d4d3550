// A user's first meeting with the window: choosing the master password,
// locking and unlocking, the error box, and the dashboard filling up as
// records are made through the pages.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { startSession } from './lib/session.mjs';
import { chooseContact, requestsSettled } from './lib/page.mjs';

const PASSWORD = 'abcd';
const WAIT = 15_000;

// XPath string literal for any text (no quote games in the texts we use).
const lit = (s) => `'${s}'`;

function ui(driver) {
  const find = (xpath) => driver.wait(until.elementLocated(By.xpath(xpath)), WAIT, `no element ${xpath}`);
  const gone = async (xpath) =>
    driver.wait(async () => (await driver.findElements(By.xpath(xpath))).length === 0, WAIT, `still there: ${xpath}`);
  const withText = (text, tag = '*') => `//${tag}[normalize-space(.)=${lit(text)}]`;
  const field = (placeholder) => find(`//input[@placeholder=${lit(placeholder)}]`);
  const labelled = (label, control = 'input') =>
    find(`//label[.//*[normalize-space(.)=${lit(label)}]]//${control}`);
  return {
    find,
    gone,
    withText,
    field,
    labelled,
    async click(xpath) {
      const el = await find(xpath);
      await el.click();
    },
    async type(el, text) {
      await el.clear();
      if (text) await el.sendKeys(text);
    },
    // Nav rows hold a glyph and the label; the label is the row's whole text.
    navRow: (label) => `//nav//*[contains(concat(' ', @class, ' '), ' nav-row ')][normalize-space(.)=${lit(label)}]`,
    lockRow: `//nav//*[contains(@class, 'lock-row')]`,
    bodyText: async () => driver.findElement(By.css('body')).getText(),
  };
}

describe('setup, lock and unlock in the window', () => {
  let app;
  let u;
  before(async () => {
    app = await startSession();
    u = ui(app.driver);
  });
  after(async () => app?.close());

  test('the first start shows the setup screen', async () => {
    await u.find(u.withText('设置主密码以保护数据'));
    await u.find(u.withText('Kinloom', 'h1'));
    await u.field('主密码');
    await u.field('确认密码');
    await u.find(u.withText('创建密码', 'button'));
    assert.deepEqual(await app.invoke('check_has_master_password'), { ok: true, value: false });
  });

  test('the setup rules refuse short and unequal passwords silently', async () => {
    const password = await u.field('主密码');
    const confirmation = await u.field('确认密码');
    for (const [pw, conf] of [
      ['abc', 'abc'],
      [PASSWORD, `${PASSWORD} `],
    ]) {
      await u.type(password, pw);
      await u.type(confirmation, conf);
      await u.click(u.withText('创建密码', 'button'));
      // Enter in setup mode never submits either.
      await password.sendKeys(Key.ENTER);
      assert.deepEqual(await app.invoke('check_has_master_password'), { ok: true, value: false });
      assert.equal((await app.driver.findElements(By.css('.auth-error'))).length, 0);
    }
    await u.type(confirmation, PASSWORD);
    await u.click(u.withText('创建密码', 'button'));
    await u.find(u.navRow('仪表盘'));
    assert.deepEqual(await app.invoke('check_has_master_password'), { ok: true, value: true });
  });

  test('locking returns to unlock; a wrong password shows the error until clicked; the right one reopens the same page', async () => {
    await u.click(u.navRow('联系人'));
    await u.find(`//main[@data-page='contacts']`);
    await u.click(u.lockRow);
    await u.find(u.withText('输入主密码解锁'));
    assert.deepEqual(await app.invoke('is_unlocked'), { ok: true, value: false });

    const password = await u.field('主密码');
    await u.type(password, 'wrong');
    await u.click(u.withText('解锁', 'button'));
    const box = await u.find(u.withText('主密码错误'));
    await box.click();
    await u.gone(u.withText('主密码错误'));
    assert.equal(await password.getAttribute('value'), 'wrong');

    await u.type(password, PASSWORD);
    await password.sendKeys(Key.ENTER);
    await u.find(`//main[@data-page='contacts']`);
    const active = await app.driver.findElement(By.css('.nav-row.active'));
    assert.equal((await active.getText()).trim(), '联系人');
  });

  test('a wrong password before the right one leaves no banner on the main view', async () => {
    await u.click(u.lockRow);
    const password = await u.field('主密码');
    await u.type(password, 'nope');
    await u.click(u.withText('解锁', 'button'));
    await u.find(u.withText('主密码错误'));
    await u.type(password, PASSWORD);
    await u.click(u.withText('解锁', 'button'));
    await u.find(`//main[@data-page]`);
    await requestsSettled(app.driver);
    assert.equal((await app.driver.findElements(By.css('.error-banner'))).length, 0);
  });
});

describe('the dashboard in the window', () => {
  let app;
  let u;
  before(async () => {
    app = await startSession();
    u = ui(app.driver);
    await u.type(await u.field('主密码'), PASSWORD);
    await u.type(await u.field('确认密码'), PASSWORD);
    await u.click(u.withText('创建密码', 'button'));
    await u.find(u.navRow('仪表盘'));
  });
  after(async () => app?.close());

  async function counts() {
    const cards = await app.driver.findElements(By.css('.count-card'));
    const out = [];
    for (const card of cards) {
      const label = await card.findElement(By.css('.count-card-label')).getText();
      const value = await card.findElement(By.css('.count-card-value')).getText();
      out.push([label.trim(), value.trim()]);
    }
    return out;
  }

  test('an empty notebook shows zeros, no tag section and no interactions', async () => {
    await u.find(u.withText('最近互动'));
    assert.deepEqual(await counts(), [
      ['联系人', '0'],
      ['关系数', '0'],
      ['互动数', '0'],
    ]);
    await u.find(u.withText('暂无互动记录'));
    assert.ok(!(await u.bodyText()).includes('标签统计'));
  });

  test('contacts and an interaction made through the pages show up in counts, tags and recent interactions', async () => {
    await u.click(u.navRow('联系人'));
    for (const [name, tags] of [
      ['张三', 'VIP, 同事'],
      ['李四', 'VIP'],
    ]) {
      await u.click(u.withText('新增联系人', 'button'));
      await u.type(await u.labelled('姓名 *'), name);
      await u.type(await u.labelled('标签（逗号分隔）'), tags);
      await u.click(u.withText('保存', 'button'));
      await u.gone(`//*[@role='dialog']`);
    }

    await u.click(u.navRow('互动记录'));
    await u.click(u.withText('记录互动', 'button'));
    await chooseContact(app.driver, 'contact_id', '张三');
    await u.type(await u.labelled('内容', 'textarea'), '喝咖啡');
    await u.click(u.withText('保存', 'button'));
    await u.gone(`//*[@role='dialog']`);

    await u.click(u.navRow('仪表盘'));
    await app.driver.wait(
      async () => JSON.stringify(await counts()) === JSON.stringify([['联系人', '2'], ['关系数', '0'], ['互动数', '1']]),
      WAIT,
      'counts did not reach 2 / 0 / 1',
    );
    const chips = await app.driver.findElements(By.css('.tag-stats .chip'));
    assert.deepEqual(await Promise.all(chips.map((c) => c.getText())), ['VIP (2)', '同事 (1)']);
    const row = await u.find(`//*[contains(@class, 'recent-row')]`);
    const text = await row.getText();
    assert.match(text, /张三/);
    assert.match(text, /见面/);
    assert.match(text, /— 喝咖啡/);
    assert.match(text, /\d{4}-\d{2}-\d{2}/);

    // The trend chart: months on its axis as 1月 …, and a legend with a
    // count after every type even with the pointer away from the bars.
    await app.driver.wait(until.elementLocated(By.css('.trend-plot .u-legend')), WAIT);
    const legend = await app.driver.executeScript(
      `return [...document.querySelectorAll('.trend-plot .u-legend tr')].map((r) => [
         r.querySelector('.u-label')?.textContent ?? '', r.querySelector('.u-value')?.textContent ?? '']);`,
    );
    assert.ok(legend.length >= 2, JSON.stringify(legend));
    for (const [label, value] of legend) assert.notEqual(value, '', `${label} has nothing after it: ${JSON.stringify(legend)}`);
  });
});
