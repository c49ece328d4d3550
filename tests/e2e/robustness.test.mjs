// The window under strain: a long command leaves it live and says that work
// is going on, a file that cannot be saved is reported, and a second launch on
// the same store brings the first window forward instead of opening another.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { appBinary, e2eBinary, startSession, waitFor } from './lib/session.mjs';
import { texts } from './lib/page.mjs';

const PASSWORD = 'correct-horse-battery-1';
const cmdBinary = path.join(path.dirname(e2eBinary), 'kinloom-cmd');
const css = (selector) => By.css(selector);

// A store with a password whose verifier asks Argon2 for 64 MiB and thirty
// passes: well within the bounds, and over a second of work for every unlock.
function costlyStore(dirs) {
  mkdirSync(dirs.appData, { recursive: true });
  execFileSync(cmdBinary, [dirs.store], {
    input: JSON.stringify({ cmd: 'setup_master_password', args: { password: PASSWORD } }) + '\n',
  });
  // The verifier lives in the key file and its copy.
  for (const name of ['kinloom.key', 'kinloom.key.bak']) {
    const file = path.join(dirs.appData, name);
    const vault = JSON.parse(readFileSync(file, 'utf8'));
    vault.verifier = '$argon2id$v=19$m=65536,t=30,p=1$c2FsdHNhbHQ$4Igx6LLIsWxnWS43sPCiHnJLN3TGP4VPBAVZhffsAqs';
    writeFileSync(file, JSON.stringify(vault));
  }
}

describe('a long command', () => {
  test('the window answers while an unlock works, shows that work is going on, then the answer', async () => {
    const app = await startSession({ prepare: costlyStore });
    try {
      const { driver } = app;
      await driver.wait(until.elementLocated(css('input[placeholder="主密码"]')), 10_000);
      await driver.findElement(css('input[placeholder="主密码"]')).sendKeys('not the password');
      await driver.findElement(css('.auth-submit')).click();
      // Each check is a round trip through the window's own thread: it comes
      // back while the core is still at work, and the page says so.
      const seen = await waitFor(async () => {
        const [busy, error] = await Promise.all([texts(driver, '.busy-indicator'), texts(driver, '.auth-error')]);
        assert.deepEqual(error, [], 'the unlock ended before the window answered');
        return busy.length === 1 && busy[0];
      }, 'the busy indicator', 20_000);
      assert.equal(seen, '正在处理…');
      await waitFor(async () => (await texts(driver, '.auth-error'))[0] === '主密码错误', 'the answer', 120_000);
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
