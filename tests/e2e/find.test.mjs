// Finding people in the real window: pinyin search, the pinyin order with its
// letter index, the quick switcher (Ctrl+K) to an interaction's person, the
// switcher and the page finding the same people, and every keyboard shortcut once.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { startSession, waitFor } from './lib/session.mjs';
import { texts, waitForTexts } from './lib/page.mjs';

const PASSWORD = 'correct-horse-battery-1';
const css = (selector) => By.css(selector);

// Ctrl + key, sent to whatever has the focus.
async function ctrl(driver, key) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

const pageTitle = async (driver) => (await texts(driver, '.page-title'))[0] ?? '';
const dialogs = (driver) => driver.findElements(css('[role="dialog"]'));

async function waitForPage(driver, key) {
  await waitFor(
    async () => (await driver.executeScript(`return document.querySelector('.page-area')?.dataset.page`)) === key,
    `the page ${key}`,
  );
}

async function cancelDialog(driver) {
  await driver.findElement(css('[role="dialog"] .button-cancel')).click();
  await waitFor(async () => (await dialogs(driver)).length === 0, 'the dialog to close');
}

describe('finding people', () => {
  let app;
  let driver;
  const ids = {};

  before(async () => {
    app = await startSession();
    driver = app.driver;
    await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
    await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(PASSWORD);
    await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys(PASSWORD);
    await driver.findElement(css('.auth-submit')).click();
    await driver.wait(until.elementLocated(css('.sidebar')), 10_000);
    // Enough people that the list scrolls and the index has somewhere to jump.
    const surnames = ['张', '李', '王', '赵', '阿', '欧阳', '曾', '吕'];
    const given = ['一', '二', '三', '四', '五', '六', '七', '八', '九', '十'];
    for (const s of surnames) {
      for (const g of given) {
        const reply = await app.invoke('create_contact', { req: { name: s + g } });
        ids[s + g] = reply.value.id;
      }
    }
    await app.invoke('create_interaction', {
      req: { contact_id: ids['李四'], content: '在北京开会讨论项目', date: '2026-03-01' },
    });
    // Made through the bridge, as kinloom-cmd or an import makes one: the core
    // finds it by its company, its phone and its pinyin without the page.
    const zhou = await app.invoke('create_contact', {
      req: { name: '周云', company: '云帆设计', phone: '+86 138-0013-8000', tags: '同事,羽毛球' },
    });
    ids['周云'] = zhou.value.id;
    await app.invoke('create_interaction', {
      req: { contact_id: ids['王五'], content: '周末一起去爬山', date: '2026-04-01' },
    });
  });

  after(async () => {
    await app?.close();
  });

  test('typing "zs" finds 张三 by its pinyin, highlighted', async () => {
    await ctrl(driver, '2');
    await waitForPage(driver, 'contacts');
    const search = await driver.findElement(css('.contact-search input'));
    await search.sendKeys('zs');
    // 张三 and the others whose syllables start z, s (张四, 曾三, 赵十, ...); no one else.
    await waitFor(async () => {
      const names = await texts(driver, '.contact-name');
      return names.includes('张三') && !names.includes('李四') && !names.includes('张一');
    }, '张三 among the names read "zs"');
    const marked = await driver.executeScript(
      `return Array.from(document.querySelectorAll('.contact-name'), (e) => e.querySelector('mark')?.textContent ?? null)`,
    );
    assert.ok(marked.every((m) => m !== null && [...m].length === 2), JSON.stringify(marked));
    await search.sendKeys(Key.BACK_SPACE, Key.BACK_SPACE, 'Zhang San');
    await waitForTexts(driver, '.contact-name', ['张三'], 'only 张三 for "Zhang San"');
    await search.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
    await waitFor(async () => (await texts(driver, '.contact-name')).length > 10, 'the whole list again');
  });

  test('the pinyin order files names under letters and the index jumps', async () => {
    await driver.findElement(css('.order-choice:nth-of-type(2)')).click();
    await waitFor(async () => (await texts(driver, '.contact-section')).length > 0, 'section headers');
    assert.equal((await texts(driver, '.contact-section'))[0], 'A');
    await driver.findElement(css('.letter-index [data-letter="Z"]')).click();
    await waitFor(
      () =>
        driver.executeScript(`
          const list = document.querySelector('.contact-indexed .windowed-list');
          const z = Array.from(document.querySelectorAll('.contact-section')).find((e) => e.textContent === 'Z');
          return !!z && list.scrollTop > 0 && Math.abs(z.getBoundingClientRect().top - list.getBoundingClientRect().top) < 40;
        `),
      'the Z section at the top of the list',
    );
    // The choice is remembered.
    const prefs = (await app.invoke('get_preferences')).value;
    assert.equal(prefs['contacts.order'], 'pinyin');
  });

  test('Ctrl+K finds an interaction by its words and Enter opens its person', async () => {
    await ctrl(driver, 'k');
    const box = await driver.wait(until.elementLocated(css('.switcher-input')), 5_000);
    await box.sendKeys('北');
    await waitForTexts(driver, '.switcher-note', ['一个字时只搜索姓名、公司和标签'], 'the note on one character');
    await box.sendKeys('京');
    await waitForTexts(driver, '.switcher-hit-title', ['在北京开会讨论项目'], 'the interaction from two characters');
    assert.deepEqual(await texts(driver, '.switcher-note'), []);
    await box.sendKeys('开会');
    await waitForTexts(driver, '.switcher-group', ['互动'], 'the interactions group');
    await waitForTexts(driver, '.switcher-hit-title', ['在北京开会讨论项目'], 'the interaction');
    await box.sendKeys(Key.ENTER);
    await waitFor(
      async () => (await driver.executeScript(`return document.querySelector('.person-name')?.textContent`)) === '李四',
      "李四's page",
    );
    // The box takes 200 characters, what the core searches at most; Escape closes it.
    await ctrl(driver, 'k');
    const again = await driver.wait(until.elementLocated(css('.switcher-input')), 5_000);
    await again.sendKeys('张'.repeat(250));
    await waitFor(async () => (await again.getAttribute('value')) === '张'.repeat(200), 'the text cut at 200');
    await driver.wait(until.elementLocated(css('.switcher-empty')), 5_000);
    assert.equal((await driver.findElements(css('.error-banner'))).length, 0);
    await again.sendKeys(Key.ESCAPE);
    await waitFor(async () => (await driver.findElements(css('.switcher-input'))).length === 0, 'the box to close');
  });

  test('Ctrl+K and the contacts page find a company, a word, a tag and a phone number alike', async () => {
    await ctrl(driver, 'k');
    const box = await driver.wait(until.elementLocated(css('.switcher-input')), 5_000);
    // Deleted back a character at a time, as a user does, then the new text.
    const retype = async (field, text) => {
      const typed = [...((await field.getAttribute('value')) ?? '')];
      await field.sendKeys(...typed.map(() => Key.BACK_SPACE), text);
    };
    await retype(box, '云帆');
    await waitForTexts(driver, '.switcher-hit-title', ['周云'], 'the contact at 云帆设计');
    await retype(box, '爬山');
    await waitForTexts(driver, '.switcher-group', ['互动'], 'the interactions group');
    await waitForTexts(driver, '.switcher-hit-title', ['周末一起去爬山'], 'the interaction of two characters');
    await retype(box, '1380013');
    await waitForTexts(driver, '.switcher-hit-title', ['周云'], 'the person of the number');
    await retype(box, 'zhouy');
    await waitForTexts(driver, '.switcher-hit-title', ['周云'], 'the person by pinyin');
    await box.sendKeys(Key.ESCAPE);
    await waitFor(async () => (await driver.findElements(css('.switcher-input'))).length === 0, 'the box to close');

    await ctrl(driver, '2');
    await waitForPage(driver, 'contacts');
    const search = await driver.findElement(css('.contact-search input'));
    for (const text of ['云帆', '同事', '+86 138 0013']) {
      await retype(search, text);
      await waitForTexts(driver, '.contact-name', ['周云'], `the same person on the page for "${text}"`);
    }
    await retype(search, '');
  });

  test('every shortcut once', async () => {
    await ctrl(driver, '1');
    await waitForPage(driver, 'dashboard');
    await ctrl(driver, '3');
    await waitForPage(driver, 'relations');
    await ctrl(driver, 'n');
    await waitFor(async () => (await dialogs(driver)).length === 1, 'the relation dialog');
    await cancelDialog(driver);
    await ctrl(driver, '4');
    await waitForPage(driver, 'interactions');
    await ctrl(driver, 'n');
    await waitFor(async () => (await dialogs(driver)).length === 1, 'the interaction dialog');
    await cancelDialog(driver);
    await ctrl(driver, '2');
    await waitForPage(driver, 'contacts');
    await ctrl(driver, 'n');
    await waitForTexts(driver, '[role="dialog"] .dialog-title', ['新增联系人'], 'the contact editor');
    await cancelDialog(driver);
    await ctrl(driver, 'f');
    await waitFor(
      () => driver.executeScript(`return document.activeElement === document.querySelector('.contact-search input')`),
      'the search field focused',
    );
    await ctrl(driver, '5');
    await waitForPage(driver, 'settings');
    await ctrl(driver, '/');
    await waitForTexts(driver, '[role="dialog"] .dialog-title', ['键盘快捷键'], 'the shortcuts dialog');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(async () => (await dialogs(driver)).length === 0, 'the shortcuts dialog to close');
    await ctrl(driver, 'l');
    await driver.wait(until.elementLocated(css('input[placeholder="主密码"]')), 10_000);
    assert.equal(await pageTitle(driver), '');
  });
});
