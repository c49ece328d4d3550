// The window under strain: a long command leaves it live and says that work
// is going on, a file that cannot be saved is reported, and a second launch on
// the same store brings the first window forward instead of opening another.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { appBinary, e2eBinary, startSession, waitFor } from './lib/session.mjs';
import { clickButton, texts } from './lib/page.mjs';

const PASSWORD = 'correct-horse-battery-1';
const cmdBinary = path.join(path.dirname(e2eBinary), 'kinloom-cmd');
const css = (selector) => By.css(selector);

// A backup whose scrypt work factor is the highest a backup may ask (2^20:
// a gigabyte and seconds of work before the passphrase is known to be wrong).
// The factor is written in the header in place of ours, so no passphrase
// opens it: the preview ends with "备份密码错误" after all that work.
function costlyBackup(dirs) {
  const file = path.join(dirs.root, 'costly.age');
  execFileSync(cmdBinary, [path.join(dirs.root, 'other.db')], {
    input:
      JSON.stringify({ cmd: 'setup_master_password', args: { password: PASSWORD } }) +
      '\n' +
      JSON.stringify({ cmd: 'backup_store', args: { path: file, passphrase: PASSWORD } }) +
      '\n',
  });
  const sealed = readFileSync(file, 'latin1');
  const header = /^(-> scrypt \S+ )15$/m;
  assert.match(sealed, header);
  writeFileSync(file, sealed.replace(header, '$120'), 'latin1');
  return file;
}

describe('a long command', () => {
  test('the window answers while a backup is opened, shows that work is going on, then the answer', async () => {
    let backup;
    const app = await startSession({ prepare: (dirs) => (backup = costlyBackup(dirs)) });
    try {
      const { driver } = app;
      await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
      await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(PASSWORD);
      await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys(PASSWORD);
      await driver.findElement(css('.auth-submit')).click();
      await driver.wait(until.elementLocated(css('.sidebar')), 10_000);
      for (const row of await driver.findElements(css('.nav-row'))) if ((await row.getText()) === '设置') await row.click();
      await waitFor(async () => (await texts(driver, '.page-title'))[0] === '设置', 'the settings page');
      await clickButton(driver, '从备份恢复');
      await driver.findElement(css('input[name="backup_file"]')).sendKeys(backup);
      await driver.findElement(css('input[name="restore_password"]')).sendKeys(PASSWORD);
      await clickButton(driver, '查看备份内容');
      // Each check is a round trip through the window's own thread: it comes
      // back while the core is still at work, and the page says so.
      const seen = await waitFor(async () => {
        const [busy, error] = await Promise.all([texts(driver, '.busy-indicator'), texts(driver, '.backup-error')]);
        assert.deepEqual(error, [], 'the preview ended before the window answered');
        return busy.length === 1 && busy[0];
      }, 'the busy indicator', 20_000);
      assert.equal(seen, '正在处理…');
      await waitFor(async () => (await texts(driver, '.backup-error'))[0] === '备份密码错误', 'the answer', 120_000);
      assert.deepEqual(await texts(driver, '.busy-indicator'), []);
    } finally {
      await app.close();
    }
  });
});

describe('saving files', () => {
  test('an export the Downloads folder cannot take is reported in the banner', async () => {
    const app = await startSession({
      prepare: (dirs) => {
        // A file where the Downloads folder should be.
        rmSync(dirs.downloads, { recursive: true, force: true });
        writeFileSync(dirs.downloads, 'not a folder');
      },
    });
    try {
      const { driver } = app;
      assert.equal((await app.invoke('setup_master_password', { password: PASSWORD })).ok, true);
      await driver.executeScript(
        `const a = document.createElement('a');
         a.href = URL.createObjectURL(new Blob(['{}'], { type: 'application/json' }));
         a.download = 'kinloom-export.json';
         document.body.append(a);
         a.click();
         a.remove();`,
      );
      const shown = await waitFor(async () => (await texts(driver, '[role="alert"]'))[0], 'the failure', 20_000);
      assert.ok(shown.startsWith('无法保存到下载文件夹: '), shown);
      assert.ok(shown.length > '无法保存到下载文件夹: '.length, shown);
    } finally {
      await app.close();
    }
  });
});

describe('one window per store', () => {
  test('a second launch on the same store ends at once and leaves the first window working', async () => {
    const app = await startSession();
    try {
      const second = spawn(appBinary, [], { env: app.env, stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      second.stderr.on('data', (d) => (stderr += d));
      const code = await new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          second.kill('SIGKILL');
          reject(new Error(`the second launch kept running; stderr:\n${stderr}`));
        }, 30_000);
        second.on('exit', (status) => {
          clearTimeout(timer);
          resolve(status);
        });
      });
      assert.equal(code, 0, stderr);
      assert.deepEqual(await app.invoke('check_has_master_password'), { ok: true, value: false });
    } finally {
      await app.close();
    }
  });
});
