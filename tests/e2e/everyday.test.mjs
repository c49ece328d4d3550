// The first hour of a user in the real window: the faults that tripped them,
// the keyboard in dialogs, the smallest window, the Chinese texts of the
// questions and the date field, and the everyday functions (edit a relation
// or an interaction, change the master password, start over without it).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { startSession, waitFor } from './lib/session.mjs';
import { chooseContact, clickButton, contactChoices, requestsSettled, texts } from './lib/page.mjs';

const PASSWORD = 'first-password-1';
const css = (selector) => By.css(selector);

async function waitForTexts(driver, selector, expected, what) {
  let last;
  await waitFor(async () => {
    last = await texts(driver, selector);
    return JSON.stringify(last) === JSON.stringify(expected);
  }, what).catch((e) => {
    e.message += `; last seen ${JSON.stringify(last)}`;
    throw e;
  });
}

async function setUp(driver) {
  await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
  await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(PASSWORD);
  await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys(PASSWORD);
  await driver.findElement(css('.auth-submit')).click();
  await driver.wait(until.elementLocated(css('.sidebar')), 10_000);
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

async function retype(element, text) {
  await element.sendKeys(Key.chord(Key.CONTROL, 'a'));
  if (text === '') await element.sendKeys(Key.BACK_SPACE);
  else await element.sendKeys(text);
}

const dialogField = (driver, name) => driver.findElement(css(`[role="dialog"] [name="${name}"]`));
const dialogOpen = async (driver) => (await driver.findElements(css('[role="dialog"]'))).length > 0;
const activeName = (driver) => driver.executeScript('return document.activeElement?.getAttribute("name")');

async function choose(driver, selectName, optionText) {
  for (const option of await driver.findElements(css(`select[name="${selectName}"] option`))) {
    if ((await option.getText()) === optionText) {
      await option.click();
      return;
    }
  }
  throw new Error(`no option ${optionText} in ${selectName}`);
}

async function dialogShown(driver, what) {
  await driver.wait(until.elementLocated(css('[role="dialog"]')), 5000, `the dialog of ${what}`);
}

// A card's button, found by the card's text as the document holds it (the
// driver's visible text of a clipped line can be cut short).
async function cardButton(driver, cardText, button) {
  const found = await driver.executeScript(
    `return Array.from(document.querySelectorAll('.list-card')).find((c) => c.textContent.includes(arguments[0]))?.querySelector(arguments[1]) ?? null`,
    cardText,
    button,
  );
  assert.ok(found, `no card showing ${cardText}`);
  return found;
}
const editButtonOf = (driver, cardText) => cardButton(driver, cardText, '.contact-edit');

async function answer(driver, expectedText, accept) {
  const alert = await driver.wait(until.alertIsPresent(), 5000);
  assert.equal(await alert.getText(), expectedText);
  if (accept) await alert.accept();
  else await alert.dismiss();
}

async function ok(app, name, args = {}) {
  const reply = await app.invoke(name, args);
  assert.equal(reply.ok, true, `${name}: ${JSON.stringify(reply)}`);
  return reply.value;
}

describe('the first hour', () => {
  let app;
  let driver;
  before(async () => {
    app = await startSession();
    driver = app.driver;
    // The setup screen starts with the keyboard in the password field.
    await driver.wait(until.elementLocated(css('input[placeholder="主密码"]')), 10_000);
    assert.equal(await driver.executeScript('return document.activeElement?.placeholder'), '主密码');
    await setUp(driver);
  });
  after(async () => app?.close());

  test('auto-lock: "12abc" is saved as 12; an out-of-range value gets the Chinese sentence', async () => {
    await openPage(driver, '设置');
    const minutes = await driver.findElement(css('input[name="auto_lock_minutes"]'));
    await waitFor(async () => (await minutes.getAttribute('value')) === '5', 'the settings');
    await requestsSettled(driver);
    await retype(minutes, '12abc');
    assert.equal(await minutes.getAttribute('value'), '12');
    await clickButton(driver, '保存设置');
    await waitForTexts(driver, '.settings-notice', ['设置已保存'], 'the saved notice');
    assert.equal((await ok(app, 'get_settings')).auto_lock_minutes, 12);

    await retype(minutes, '99999999999');
    await clickButton(driver, '保存设置');
    await waitForTexts(driver, '.settings-problem', ['请输入 0 到 1440 之间的分钟数'], 'the range sentence');
    assert.equal(await minutes.getAttribute('value'), '12');
    assert.equal((await ok(app, 'get_settings')).auto_lock_minutes, 12);
    await retype(minutes, '0');
    await clickButton(driver, '保存设置');
    await waitFor(async () => (await ok(app, 'get_settings')).auto_lock_minutes === 0, 'auto-lock off');
  });

  test('contacts: full-width separators, a drawn colour, the keyboard, and a failed save that keeps the input', async () => {
    await openPage(driver, '联系人');
    await driver.findElement(css('.add-button')).click();
    await dialogShown(driver, 'step 1');
    await waitFor(async () => (await activeName(driver)) === 'name', 'the focus on the name field');
    // Escape closes without saving.
    await driver.switchTo().activeElement().sendKeys('不要', Key.ESCAPE);
    await waitFor(async () => !(await dialogOpen(driver)), 'Escape to close');
    assert.equal((await ok(app, 'get_contacts')).length, 0);

    await driver.findElement(css('.add-button')).click();
    await dialogShown(driver, 'step 2');
    await dialogField(driver, 'name').sendKeys('张三');
    await dialogField(driver, 'company').sendKeys('星河');
    await dialogField(driver, 'tags').sendKeys('朋友，同事、VIP');
    // Enter in a field saves.
    await dialogField(driver, 'tags').sendKeys(Key.ENTER);
    await waitFor(async () => !(await dialogOpen(driver)), 'Enter to save');
    const [zhang] = await ok(app, 'get_contacts');
    assert.equal(zhang.tags, '朋友,同事,VIP');
    assert.ok(['#007aff', '#34c759', '#ff9500', '#ff3b30', '#af52de', '#5856d6', '#ff2d55'].includes(zhang.avatar_color));

    // Tab stays inside the dialog.
    await driver.findElement(css('.add-button')).click();
    await dialogShown(driver, 'step 3');
    for (let i = 0; i < 20; i++) {
      await driver.switchTo().activeElement().sendKeys(Key.TAB);
      assert.equal(await driver.executeScript('return !!document.activeElement.closest("[role=dialog]")'), true);
    }
    await driver.switchTo().activeElement().sendKeys(Key.ESCAPE);
    await waitFor(async () => !(await dialogOpen(driver)), 'the dialog to close');

    // A second 张三, at another company: the two are told apart.
    await ok(app, 'create_contact', { req: { name: '张三', phone: '138' } });
    await ok(app, 'create_contact', { req: { name: '李四' } });
    await openPage(driver, '关系网');
    await driver.findElement(css('.add-button')).click();
    await dialogShown(driver, 'step 4');
    const options = await contactChoices(driver, 'from_contact_id');
    assert.ok(options.includes('张三 星河') && options.includes('张三 138'), JSON.stringify(options));
    await driver.switchTo().activeElement().sendKeys(Key.ESCAPE);

    // The contact is deleted behind the editor's back: the dialog stays with what was typed.
    await openPage(driver, '联系人');
    await waitFor(async () => (await driver.findElements(css('.contact-edit'))).length === 3, 'three cards');
    const li = (await ok(app, 'get_contacts')).find((c) => c.name === '李四');
    await (await editButtonOf(driver, '李四')).click();
    await dialogShown(driver, 'step 5');
    await dialogField(driver, 'notes').sendKeys('要紧的备注');
    await ok(app, 'delete_contact', { id: li.id });
    await driver.findElement(css('[role="dialog"] .button-save')).click();
    await waitForTexts(driver, '.dialog-failure-sentence', ['这位联系人已被删除，请刷新后重试'], 'the sentence');
    // No raw cause under the sentence.
    assert.deepEqual(await texts(driver, '.dialog-failure-details'), []);
    assert.ok(!(await texts(driver, '.dialog-failure'))[0].includes(li.id));
    assert.equal(await dialogField(driver, 'notes').getAttribute('value'), '要紧的备注');
    await driver.findElement(css('[role="dialog"] .button-cancel')).click();
  });

  test('a notebook locked behind the window\'s back shows the unlock screen at the next action', async () => {
    await openPage(driver, '联系人');
    await ok(app, 'lock');
    const rows = await driver.findElements(css('.nav-row'));
    const labels = await Promise.all(rows.map((row) => row.getText()));
    await rows[labels.findIndex((label) => label.trim() === '关系网')].click();
    await driver.wait(until.elementLocated(css('input[placeholder="主密码"]')), 5000);
    assert.deepEqual(await texts(driver, '.error-banner'), []);
    await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(PASSWORD, Key.ENTER);
    await driver.wait(until.elementLocated(css('.nav-row')), 5000);
  });

  test('the error banner pushes the page down and covers no control', async () => {
    await openPage(driver, '关系网');
    // A failure the host reports (a file it could not save) goes to the banner.
    await driver.executeScript(
      `window.dispatchEvent(new CustomEvent('kinloom:failure', { detail: '无法保存到下载文件夹: 测试' }))`,
    );
    await driver.wait(until.elementLocated(css('.error-banner')), 5000);
    const [banner, add] = await driver.executeScript(
      `return ['.error-banner', '.add-button'].map((s) => { const r = document.querySelector(s).getBoundingClientRect(); return [r.top, r.bottom, r.left, r.right]; })`,
    );
    assert.ok(banner[1] <= add[0] || add[1] <= banner[0] || banner[3] <= add[2] || add[3] <= banner[2], 'overlap');
    await driver.findElement(css('.add-button')).click();
    await dialogShown(driver, 'step 6');
    await driver.switchTo().activeElement().sendKeys(Key.ESCAPE);
    await driver.findElement(css('.error-banner')).click();
  });

  test('relations and interactions are edited in the same dialogs; the filter asks the core', async () => {
    const contacts = await ok(app, 'get_contacts');
    const a = contacts.find((c) => c.company === '星河');
    const b = contacts.find((c) => c.phone === '138');
    const r = await ok(app, 'create_relation', { req: { from_contact_id: a.id, to_contact_id: b.id } });
    await openPage(driver, '关系网');
    await driver.wait(until.elementLocated(css('.edit-glyph')), 5000);
    await driver.findElement(css('.edit-glyph')).click();
    assert.equal(await driver.findElement(css('.dialog-title')).getText(), '编辑关系');
    await choose(driver, 'relation_type', '同学');
    await driver.findElement(css('[role="dialog"] .button-save')).click();
    await waitFor(async () => (await ok(app, 'get_relations'))[0].relation_type === '同学', 'the edited relation');
    assert.equal((await ok(app, 'get_relations'))[0].id, r.id);

    // One old record of a, then fifty newer ones of b: filtering by a still finds it.
    await ok(app, 'create_interaction', { req: { contact_id: a.id, content: '很久以前', date: '2020-01-01' } });
    for (let i = 0; i < 50; i++) {
      await ok(app, 'create_interaction', { req: { contact_id: b.id, date: `2026-11-${String((i % 28) + 1).padStart(2, '0')}` } });
    }
    await openPage(driver, '互动记录');
    await chooseContact(driver, 'contact_filter', '星河', '张三 星河');
    await waitForTexts(driver, '.interaction-content', ['很久以前'], 'the old record');
    await driver.findElement(css('.edit-glyph')).click();
    assert.equal(await driver.findElement(css('.dialog-title')).getText(), '编辑互动');
    // The date field and its calendar in Chinese, the date as the lists show it.
    assert.equal(await dialogField(driver, 'date').getAttribute('value'), '2020-01-01');
    await driver.findElement(css('.date-field-button')).click();
    assert.deepEqual(await texts(driver, '.date-calendar-title'), ['2020年1月']);
    assert.deepEqual(await texts(driver, '.date-calendar-weekday'), ['一', '二', '三', '四', '五', '六', '日']);
    await driver.findElement(css('.date-day[aria-label="2020年1月2日"]')).click();
    assert.equal(await dialogField(driver, 'date').getAttribute('value'), '2020-01-02');
    await driver.findElement(css('[role="dialog"] .button-save')).click();
    await waitForTexts(driver, '.interaction-date', ['2020-01-02'], 'the edited date');
  });

  test('the delete question names the contact and what goes with it', async () => {
    await openPage(driver, '联系人');
    await waitFor(async () => (await driver.findElements(css('.delete-glyph'))).length === 2, 'two cards');
    await (await cardButton(driver, '星河', '.delete-glyph')).click();
    await answer(driver, '确认删除？\n张三 的 1 条关系和 1 条互动记录也会一并删除', false);
    assert.equal((await ok(app, 'get_contacts')).length, 2);
  });

  test('at 800 x 560 the editor keeps 取消 and 保存 in view, its body scrolling', async () => {
    await driver.manage().window().setRect({ width: 400, height: 300 });
    await waitFor(async () => (await driver.executeScript('return innerHeight')) === 560, 'the smallest window');
    await openPage(driver, '联系人');
    await driver.findElement(css('.add-button')).click();
    await dialogShown(driver, 'step 7');
    const [save, cancel, body] = await driver.executeScript(
      `return ['.button-save', '.button-cancel', '.dialog-body'].map((s) => { const e = document.querySelector(s); const r = e.getBoundingClientRect(); return [r.top, r.bottom, e.scrollHeight, e.clientHeight]; })`,
    );
    assert.ok(save[1] <= 560 && cancel[1] <= 560 && save[0] >= 0, JSON.stringify({ save, cancel }));
    assert.ok(body[2] >= body[3]);
    assert.equal(await driver.executeScript('return document.documentElement.scrollWidth <= innerWidth'), true);
    await driver.switchTo().activeElement().sendKeys(Key.ESCAPE);
    await driver.manage().window().setRect({ width: 1100, height: 800 });
  });

  test('修改主密码: only the new password opens the notebook afterwards', async () => {
    await openPage(driver, '设置');
    await driver.findElement(css('input[name="current_password"]')).sendKeys('wrong-one');
    await driver.findElement(css('input[name="new_password"]')).sendKeys('second-password-2');
    await driver.findElement(css('input[name="confirm_password"]')).sendKeys('second-password-2');
    await clickButton(driver, '修改主密码');
    await waitForTexts(driver, '.settings-problem', ['主密码错误'], 'the wrong current password');
    await retype(await driver.findElement(css('input[name="current_password"]')), PASSWORD);
    await clickButton(driver, '修改主密码');
    await waitForTexts(driver, '.settings-notice', ['主密码已修改'], 'the change');
    await ok(app, 'lock');
    assert.equal((await app.invoke('unlock', { password: PASSWORD })).error, '主密码错误');
    await ok(app, 'unlock', { password: 'second-password-2' });
  });

  test('忘记密码？ explains, asks twice, wants the phrase typed, then starts over', async () => {
    await driver.findElement(css('.lock-row')).click();
    await driver.wait(until.elementLocated(css('.auth-forgot')), 5000);
    // A password mistyped before giving up stays with the old notebook.
    await driver.findElement(css('input[placeholder="主密码"]')).sendKeys('mistyped-1');
    await driver.findElement(css('.auth-forgot')).click();
    await clickButton(driver, '清除所有数据并重新开始');
    await answer(driver, '确认清除所有数据？此操作不可恢复！', true);
    await answer(driver, '再次确认：真的要清除所有数据吗？', true);
    const phrase = await driver.wait(until.elementLocated(css('input[name="start_over_phrase"]')), 5000);
    await phrase.sendKeys('清除所有数');
    assert.equal(await driver.findElement(css('.auth-forgot-wipe')).isEnabled(), false);
    await phrase.sendKeys('据');
    await driver.findElement(css('.auth-forgot-wipe')).click();
    await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
    assert.equal(await ok(app, 'check_has_master_password'), false);
    assert.deepEqual(await texts(driver, '.auth-notice'), ['已清除所有数据并重新开始，请设置新的主密码']);
    assert.equal(await driver.findElement(css('input[placeholder="主密码"]')).getAttribute('value'), '');
  });
});
