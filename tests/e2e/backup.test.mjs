// Backup and restore as a user meets them in the real window: a backup into
// Downloads, a wipe, a new notebook, then the restore from the backup file
// and the unlock with the master password in use (the restored rows are
// encrypted with this notebook's own key).
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { startSession, waitFor } from './lib/session.mjs';
import { clickButton, texts } from './lib/page.mjs';

const OLD_PASSWORD = 'old-master-password-1';
const NEW_PASSWORD = 'new-master-password-2';
const BACKUP_PASSWORD = '备份密码-one';

const css = (selector) => By.css(selector);

async function setUp(driver, password) {
  await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
  await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(password);
  await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys(password);
  await driver.findElement(css('.auth-submit')).click();
  await driver.wait(until.elementLocated(css('.sidebar')), 10_000);
}

async function openSettings(driver) {
  for (const row of await driver.findElements(css('.nav-row'))) {
    if ((await row.getText()) === '设置') {
      await row.click();
      await waitFor(async () => (await texts(driver, '.page-title'))[0] === '设置', 'the settings page');
      return;
    }
  }
  throw new Error('no settings row');
}

async function answer(driver, check, accept = true) {
  const alert = await driver.wait(until.alertIsPresent(), 5000);
  check(await alert.getText());
  if (accept) await alert.accept();
  else await alert.dismiss();
}

async function contactNames(app) {
  const reply = await app.invoke('get_contacts', {});
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value.map((c) => c.name).sort();
}

describe('backup and restore', () => {
  let app;
  let driver;
  let backupFile;
  before(async () => {
    app = await startSession();
    driver = app.driver;
    await setUp(driver, OLD_PASSWORD);
    for (const name of ['张三', '李四']) {
      assert.equal((await app.invoke('create_contact', { req: { name } })).ok, true);
    }
  });
  after(async () => app?.close());

  test('the page names no file for the core: the path-taking commands are refused', async () => {
    for (const name of ['backup_store', 'restore_store', 'inspect_backup']) {
      const reply = await app.invoke(name, { path: path.join(app.dirs.root, 'x.age'), passphrase: 'abcd' });
      assert.equal(reply.ok, false, name);
      assert.match(reply.error, /headless runner/);
    }
    assert.equal(existsSync(path.join(app.dirs.root, 'x.age')), false);
  });

  test('create a backup: it lands in Downloads under its own name', async () => {
    await openSettings(driver);
    assert.deepEqual(await texts(driver, '.settings-export-hint'), [
      '导出包含全部联系人和关系，以及最近 50 条互动；完整备份请用下方的「创建备份」。',
    ]);
    assert.deepEqual(await texts(driver, '.backup-title'), ['备份与恢复']);
    await clickButton(driver, '创建备份');
    await driver.findElement(css('input[name="backup_password"]')).sendKeys(BACKUP_PASSWORD);
    await driver.findElement(css('input[name="backup_password_again"]')).sendKeys(BACKUP_PASSWORD);
    await clickButton(driver, '保存备份');
    const [message] = await waitFor(async () => {
      const shown = await texts(driver, '.backup-message');
      return shown.length ? shown : null;
    }, 'the saved message');
    const match = /^备份已保存：(kinloom-backup-\d{8}-\d{6}\.age)$/.exec(message);
    assert.ok(match, message);
    backupFile = path.join(app.dirs.downloads, match[1]);
    assert.ok(readFileSync(backupFile).subarray(0, 22).toString() === 'age-encryption.org/v1\n');
  });

  test('wipe, set up anew, restore the backup and unlock with the password in use', async () => {
    await clickButton(driver, '清除所有数据');
    await answer(driver, () => {});
    await answer(driver, () => {});
    await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
    assert.deepEqual(await texts(driver, '.auth-notice'), ['所有数据已清除，请设置新的主密码']);
    await setUp(driver, NEW_PASSWORD);
    assert.equal((await app.invoke('create_contact', { req: { name: '新人' } })).ok, true);

    await openSettings(driver);
    await clickButton(driver, '从备份恢复');
    await driver.findElement(css('input[name="backup_file"]')).sendKeys(backupFile);
    const password = await driver.findElement(css('input[name="restore_password"]'));
    await password.sendKeys('wrong password');
    await clickButton(driver, '查看备份内容');
    await waitFor(async () => (await texts(driver, '.backup-error'))[0] === '备份密码错误', 'the wrong password');

    await password.clear();
    await password.sendKeys(BACKUP_PASSWORD);
    await clickButton(driver, '查看备份内容');
    await waitFor(
      async () => (await texts(driver, '.backup-preview-counts'))[0] === '联系人 2 位 · 关系 0 条 · 互动 0 条',
      'the preview',
    );
    assert.match((await texts(driver, '.backup-preview-time'))[0], /^备份时间：\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);

    await clickButton(driver, '恢复此备份');
    await answer(driver, (text) => assert.equal(text, '恢复将替换当前所有数据，确定继续？'), false);
    assert.deepEqual(await contactNames(app), ['新人']);

    await clickButton(driver, '恢复此备份');
    await answer(driver, (text) => assert.equal(text, '恢复将替换当前所有数据，确定继续？'));
    // The second question says where the automatic backup goes, the real data folder.
    const today = new Date();
    const day = `${today.getFullYear()}${String(today.getMonth() + 1).padStart(2, '0')}${String(today.getDate()).padStart(2, '0')}`;
    await answer(driver, (text) =>
      assert.equal(
        text,
        `再次确认：当前数据将被备份中的数据替换（替换前自动备份到数据目录 ${app.dirs.appData} 下的 backups 文件夹，文件名为 before-restore-${day}-恢复时的时分秒.age）`,
      ),
    );
    await driver.wait(until.elementLocated(css('.auth-submit')), 20_000);
    assert.deepEqual(await texts(driver, '.auth-subtitle'), ['输入主密码解锁']);
    // The lock screen says why it came up, and whose password it wants.
    assert.deepEqual(await texts(driver, '.auth-notice'), ['已从备份恢复，请输入这份备份的主密码']);

    const automatic = readdirSync(path.join(app.dirs.appData, 'backups'));
    assert.equal(automatic.length, 1);
    assert.match(automatic[0], /^before-restore-\d{8}-\d{6}\.age$/);

    assert.equal((await app.invoke('unlock', { password: OLD_PASSWORD })).error, '主密码错误');
    await driver.findElement(css('input[type="password"]')).sendKeys(NEW_PASSWORD);
    await driver.findElement(css('.auth-submit')).click();
    await driver.wait(until.elementLocated(css('.sidebar')), 10_000);
    for (const row of await driver.findElements(css('.nav-row'))) {
      if ((await row.getText()) === '联系人') await row.click();
    }
    await waitFor(async () => {
      const shown = (await driver.findElement(css('body')).getText());
      return shown.includes('张三') && shown.includes('李四') && !shown.includes('新人');
    }, 'the old contacts on the contacts page');
    assert.deepEqual(await contactNames(app), ['张三', '李四']);
  });
});
