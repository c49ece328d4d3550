// Contacts in and out in the real window: files chosen through the import
// dialog's file field, the preview and its counts, the import, the same file
// again, then the vCard and CSV exports saved in Downloads and read back (the
// vCard with a contact's remembered dates).
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { startSession, waitFor } from './lib/session.mjs';
import { clickButton, texts } from './lib/page.mjs';

const PASSWORD = 'correct-horse-battery-1';
const here = path.dirname(fileURLToPath(import.meta.url));
const FIXTURES = path.resolve(here, '..', 'data', 'import');
const css = (selector) => By.css(selector);

async function waitForText(driver, selector, expected, what) {
  let last;
  await waitFor(async () => {
    last = await texts(driver, selector);
    return last.includes(expected);
  }, what, 20_000).catch((e) => {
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
    if ((await row.getText()) === label) {
      await row.click();
      await waitFor(async () => (await texts(driver, '.page-title'))[0] === label, `the page ${label}`);
      return;
    }
  }
  throw new Error(`no navigation row ${label}`);
}

// Opens the dialog and chooses the files through its file field.
async function chooseFiles(driver, files) {
  await clickButton(driver, '导入');
  await driver.wait(until.elementLocated(css('[role="dialog"] input[type="file"]')), 5000);
  assert.deepEqual(await texts(driver, '[role="dialog"] .dialog-title'), ['导入联系人']);
  await driver.findElement(css('[role="dialog"] input[type="file"]')).sendKeys(files.join('\n'));
}

async function confirmImport(driver) {
  await driver.findElement(css('[role="dialog"] .button-save')).click();
  await waitFor(async () => (await driver.findElements(css('[role="dialog"]'))).length === 0, 'the dialog to close');
}

const storeContacts = async (app) => (await app.invoke('get_contacts', {})).value;

describe('import and export in the window', () => {
  let app;
  let driver;
  let work;
  before(async () => {
    app = await startSession();
    driver = app.driver;
    work = app.dirs.root;
    await setUp(driver);
  });
  after(async () => app?.close());

  const fixtures = ['android-2.1.vcf', 'apple-3.0.vcf', 'google.csv', 'outlook-zh-gbk.csv'].map((f) =>
    path.join(FIXTURES, f),
  );

  test('choose files, preview, import; the same files again add nothing', async () => {
    await openPage(driver, '联系人');
    await chooseFiles(driver, fixtures);
    // 黄小明 comes from the phone and from Outlook: the same name and number.
    await waitForText(driver, '.import-counts', '将导入 7 个联系人，跳过 1 个重复', 'the dry run counts');
    const firstRow = await texts(driver, '.import-preview tbody tr:first-child td');
    assert.deepEqual(firstRow.slice(0, 5), ['黄小明', '138 0013 8000', 'xiaoming@example.com', '腾讯', '产品经理']);
    assert.deepEqual(await storeContacts(app), []);
    await confirmImport(driver);
    await waitForText(driver, '.import-notice', '已导入 7 个联系人，跳过 1 个重复', 'the notice');
    const names = ['Ada Lovelace', 'Grace Hopper', '张伟', '李雷', '王芳', '韩梅梅', '黄小明'];
    await waitFor(async () => {
      const shown = await texts(driver, '.contact-name');
      return names.every((n) => shown.includes(n));
    }, 'the imported contacts listed');
    assert.deepEqual((await storeContacts(app)).map((c) => c.name).sort(), [...names].sort());

    await chooseFiles(driver, fixtures);
    await waitForText(driver, '.import-counts', '将导入 0 个联系人，跳过 8 个重复', 'the second dry run');
    await confirmImport(driver);
    await waitForText(driver, '.import-notice', '已导入 0 个联系人，跳过 8 个重复', 'the second notice');
    assert.equal((await storeContacts(app)).length, 7);
  });

  test('a file that cannot be read gets its message and nothing is written', async () => {
    const bad = path.join(work, 'not-an-export.json');
    writeFileSync(bad, '{"people":[]}');
    const noEnd = path.join(work, 'cut.vcf');
    writeFileSync(noEnd, 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:半张名片\r\n');
    await chooseFiles(driver, [bad, noEnd]);
    await waitForText(
      driver,
      '.import-problems li',
      'not-an-export.json 不是 Kinloom 导出的数据文件（应有 contacts、relations 和 interactions 三个列表）',
      'the JSON message',
    );
    await waitForText(driver, '.import-problems li', 'cut.vcf 第 1 张名片（半张名片）: 名片没有结束（缺少 END:VCARD）', 'the card message');
    assert.equal(await driver.findElement(css('[role="dialog"] .button-save')).isEnabled(), false);
    await driver.findElement(css('[role="dialog"] .button-cancel')).click();
    assert.equal((await storeContacts(app)).length, 7);
  });

  test('export vCard and CSV: saved in Downloads, never over a file, and read back', async () => {
    const huang = (await storeContacts(app)).find((c) => c.name === '黄小明');
    const dates = [
      { label: '生日', month: 4, day: 10, year: null, lunar: true, leap_month: true },
      { label: '纪念日', month: 5, day: 20, year: null, lunar: false, leap_month: false },
    ];
    for (const d of dates) {
      const saved = await app.invoke('save_contact_date', { req: { contact_id: huang.id, ...d } });
      assert.equal(saved.ok, true, JSON.stringify(saved));
    }
    await openPage(driver, '设置');
    await clickButton(driver, '导出 vCard');
    const vcf = path.join(app.dirs.downloads, 'kinloom-contacts.vcf');
    await waitFor(() => existsSync(vcf) && readFileSync(vcf, 'utf8').trimEnd().endsWith('END:VCARD'), 'the vCard file');
    const cards = readFileSync(vcf, 'utf8');
    assert.equal(cards.match(/BEGIN:VCARD\r\n/g).length, 7);
    assert.match(cards, /\r\nFN:黄小明\r\nN:黄;小明;;;\r\n/);
    for (const line of cards.split('\r\n')) assert.ok(Buffer.byteLength(line) <= 75, line);
    assert.match(cards, /\r\nX-KINLOOM-DATE;X-CALENDAR=lunar-leap;X-LABEL=生日:--0410\r\n/);
    assert.match(cards, /\r\nANNIVERSARY:--0520\r\n/);

    await clickButton(driver, '导出 CSV');
    const csv = path.join(app.dirs.downloads, 'kinloom-contacts.csv');
    await waitFor(() => existsSync(csv) && readFileSync(csv).length > 40, 'the CSV file');
    const bytes = readFileSync(csv);
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const lines = bytes.toString('utf8').slice(1).split('\r\n');
    assert.equal(lines[0], '姓名,电话,邮箱,公司,职位,标签,备注');
    assert.ok(lines.includes('王芳,139 0000 0000,wangfang@example.com,华为,工程师,同事,'), lines.join('\n'));

    await clickButton(driver, '导出 vCard');
    const second = path.join(app.dirs.downloads, 'kinloom-contacts (1).vcf');
    await waitFor(() => existsSync(second) && readFileSync(second, 'utf8') === cards, 'the second vCard file');

    // Read back into an empty notebook: the same contacts' fields.
    const before = (await storeContacts(app)).map(({ name, phone, email, company, position, tags, notes }) => ({
      name, phone, email, company, position, tags, notes,
    }));
    for (const c of await storeContacts(app)) await app.invoke('delete_contact', { id: c.id });
    await openPage(driver, '联系人');
    await chooseFiles(driver, [vcf]);
    await waitForText(driver, '.import-counts', '将导入 7 个联系人，跳过 0 个重复', 'the vCard read back');
    await confirmImport(driver);
    const back = (await storeContacts(app)).map(({ name, phone, email, company, position, tags, notes }) => ({
      name, phone, email, company, position, tags, notes,
    }));
    const byName = (a, b) => a.name.localeCompare(b.name);
    assert.deepEqual(back.sort(byName), before.sort(byName));
    // The dates came back with 黄小明, saved once the contact was made.
    const again = (await storeContacts(app)).find((c) => c.name === '黄小明');
    const kept = await waitFor(async () => {
      const reply = await app.invoke('get_contact_dates', { contactId: again.id });
      return reply.ok && reply.value.length === 2 ? reply.value : null;
    }, 'the dates read back');
    const byLabel = (a, b) => a.label.localeCompare(b.label);
    assert.deepEqual(
      kept.map(({ label, month, day, year, lunar, leap_month }) => ({ label, month, day, year, lunar, leap_month })).sort(byLabel),
      [...dates].sort(byLabel),
    );
  });
  test('a Shift_JIS vCard and a UTF-16 Outlook CSV: the preview names right, imported', async () => {
    await openPage(driver, '联系人');
    await chooseFiles(driver, ['shift_jis.vcf', 'outlook-utf16.csv'].map((f) => path.join(FIXTURES, f)));
    await waitForText(driver, '.import-counts', '将导入 5 个联系人，跳过 0 个重复', 'the dry run counts');
    const names = await texts(driver, '.import-preview tbody tr td:first-child');
    assert.deepEqual(names, ['伊能 圭一', '山田 花子', '佐藤 健太', 'Grace Brewster Hopper', '赵敏']);
    // Both read with certainty: no encoding to choose.
    assert.deepEqual(await texts(driver, '.import-encoding'), []);
    await confirmImport(driver);
    await waitForText(driver, '.import-notice', '已导入 5 个联系人', 'the notice');
    const stored = await storeContacts(app);
    assert.equal(stored.find((c) => c.name === '伊能 圭一')?.company, '株式会社さくら');
    const grace = stored.find((c) => c.name === 'Grace Brewster Hopper');
    assert.equal(grace.position, 'Rear Admiral');
    assert.match(grace.notes, /^称谓: Dr\.$/m);
    assert.match(grace.notes, /^地址（家庭）: 12 Elm St, New York, 10001, United States$/m);
    const birthday = await waitFor(async () => {
      const reply = await app.invoke('get_contact_dates', { contactId: grace.id });
      return reply.ok && reply.value.length === 1 ? reply.value[0] : null;
    }, 'the birthday saved');
    assert.deepEqual([birthday.label, birthday.year, birthday.month, birthday.day], ['生日', 1906, 12, 9]);
  });

  test('a file whose encoding is not sure offers the encodings, and reads again as chosen', async () => {
    await openPage(driver, '联系人');
    // One character, 黄 in GB18030 and 酴 in Big5: too little to tell.
    const unsure = path.join(work, 'unsure.vcf');
    writeFileSync(unsure, Buffer.concat([Buffer.from('BEGIN:VCARD\r\nVERSION:3.0\r\nFN:'), Buffer.from([0xbb, 0xc6]), Buffer.from('\r\nEND:VCARD\r\n')]));
    await chooseFiles(driver, [unsure]);
    await waitFor(async () => (await texts(driver, '.import-encoding')).length === 1, 'the encoding choice');
    const options = await driver.findElements(css('.import-encoding option'));
    assert.deepEqual(await Promise.all(options.map((o) => o.getText())), ['自动', 'GB18030', 'Big5', 'Shift_JIS', 'UTF-16', 'Windows-1252']);
    assert.match((await texts(driver, '.import-encoding'))[0], /^文字编码：/);
    const firstName = async () => (await texts(driver, '.import-preview tbody tr td:first-child'))[0];
    assert.equal(await firstName(), '黄');
    await driver.executeScript(
      "arguments[0].value = 'big5'; arguments[0].dispatchEvent(new Event('change', { bubbles: true }))",
      await driver.findElement(css('.import-encoding select')),
    );
    await waitFor(async () => (await firstName()) === '酴', 'the name read as Big5');
    await driver.findElement(css('[role="dialog"] .button-cancel')).click();
  });

  test('at the smallest window the preview stays in sight beside a column mapping, and Enter on a select imports nothing', async () => {
    await driver.manage().window().setRect({ width: 400, height: 300 });
    await waitFor(async () => (await driver.executeScript('return innerHeight')) === 560, 'the smallest window');
    try {
      const before = (await storeContacts(app)).length;
      await openPage(driver, '联系人');
      await chooseFiles(driver, [path.join(FIXTURES, 'google-multi.csv'), path.join(FIXTURES, 'outlook-utf16.csv')]);
      await waitFor(async () => (await texts(driver, '.import-counts'))[0]?.startsWith('将导入'), 'the dry run counts');
      // Scrolled to the bottom of the dialog's body, the table still has its rows' height.
      await driver.executeScript("document.querySelector('.dialog-body').scrollTop = 1e6");
      const height = await driver.executeScript("return document.querySelector('.import-preview-wrap').getBoundingClientRect().height");
      const rows = await driver.executeScript("return document.querySelector('.import-preview').getBoundingClientRect().height");
      assert.ok(height >= rows && rows > 60, `the preview is ${height} px high, its table ${rows} px`);
      // Google's "a ::: b" cell: the first number in the field, the second in the notes.
      const row = await texts(driver, '.import-preview tbody tr:first-child td');
      assert.deepEqual(row.slice(0, 2), ['刘洋', '+86 137 0000 2222']);
      assert.match(row[6], /电话（手机）: \+86 137 0000 3333/);

      const select = await driver.findElement(css('.import-mapping select'));
      await driver.executeScript('arguments[0].focus()', select);
      await select.sendKeys('\uE007');
      await new Promise((r) => setTimeout(r, 500));
      assert.equal((await driver.findElements(css('[role="dialog"]'))).length, 1);
      assert.equal((await storeContacts(app)).length, before);
      await driver.findElement(css('[role="dialog"] .button-cancel')).click();
    } finally {
      await driver.manage().window().setRect({ width: 1100, height: 800 });
    }
  });
});
