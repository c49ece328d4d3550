// Start-up and ending as the user meets them: the data directory, the store,
// the fatal start-up failures and closing the window.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { appBinary, makeHome, startSession } from './lib/session.mjs';

const PASSWORD = 'correct-horse-battery-1';

// Runs the shipped program to its end; gives its status and standard error.
function runToEnd(env, timeout = 30_000) {
  return new Promise((resolve, reject) => {
    const child = spawn(appBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`the program did not end; stderr:\n${stderr}`));
    }, timeout);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, stderr });
    });
  });
}

// The program WebDriver started, found among WebKitWebDriver's children.
function programPid(home) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const environ = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      const exe = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      if (path.basename(exe) === 'kinloom-e2e' && environ.includes(`HOME=${home}`)) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

function isRunning(pid) {
  try {
    const state = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1][0];
    return state !== 'Z';
  } catch {
    return false;
  }
}

describe('fatal start-up failures end with status 101 and one message', () => {
  const cases = [
    {
      name: 'a store file that is not a database',
      prepare: (h) => {
        mkdirSync(h.dirs.appData, { recursive: true });
        writeFileSync(h.dirs.store, 'this is not a database, just some text that fills the header page. '.repeat(20));
      },
      message: '数据库初始化失败: ',
    },
    {
      name: 'a data directory that cannot be created',
      prepare: (h) => writeFileSync(h.dirs.appData, 'a file where the directory should be'),
      message: '数据库初始化失败: ',
    },
    {
      name: 'no usable per-user data directory',
      prepare: (h) => (h.env.XDG_DATA_HOME = 'relative/data'),
      message: '无法获取应用数据目录: ',
    },
    {
      name: 'no display to open the window on',
      prepare: (h) => {
        delete h.env.DISPLAY;
        delete h.env.WAYLAND_DISPLAY;
      },
      message: '运行应用时出错: ',
    },
  ];
  for (const { name, prepare, message } of cases) {
    test(name, async () => {
      const h = makeHome();
      try {
        prepare(h);
        const before = existsSync(h.dirs.store) ? readFileSync(h.dirs.store) : null;
        const { code, stderr } = await runToEnd(h.env);
        assert.equal(code, 101, stderr);
        const line = stderr.split('\n').find((l) => l.startsWith(message));
        assert.ok(line && line.length > message.length, `no "${message}<diagnostic>" line in:\n${stderr}`);
        if (before) assert.deepEqual(readFileSync(h.dirs.store), before, 'the broken store was changed');
      } finally {
        h.remove();
      }
    });
  }
});

describe('a normal life', () => {
  test('the setup creates the store, encrypted; a later start finds it and begins locked', async () => {
    const home = makeHome();
    try {
      assert.equal(existsSync(home.dirs.appData), false);
      let app = await startSession({ home });
      try {
        // The start writes nothing: the store is made, keyed, by the setup.
        assert.equal(existsSync(home.dirs.store), false);
        assert.deepEqual(await app.invoke('check_has_master_password'), { ok: true, value: false });
        assert.equal((await app.invoke('setup_master_password', { password: PASSWORD })).ok, true);
        const head = readFileSync(home.dirs.store).subarray(0, 16).toString('latin1');
        assert.notEqual(head, 'SQLite format 3\0');
        assert.deepEqual(await app.invoke('is_unlocked'), { ok: true, value: true });
      } finally {
        await app.close();
      }

      app = await startSession({ home });
      try {
        assert.deepEqual(await app.invoke('check_has_master_password'), { ok: true, value: true });
        assert.deepEqual(await app.invoke('is_unlocked'), { ok: true, value: false });
      } finally {
        await app.close();
      }
    } finally {
      home.remove();
    }
  });

  test('closing the window ends the program', async () => {
    const app = await startSession();
    try {
      const pid = programPid(app.dirs.home);
      assert.ok(pid, 'the program was not found');
      await app.driver.close();
      const deadline = Date.now() + 10_000;
      while (isRunning(pid) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
      assert.equal(isRunning(pid), false, 'the program still runs after its window closed');
    } finally {
      await app.close();
    }
  });
});

// The probe that watches the screen from outside the program (bench/paint_probe.c).
const paintProbe = process.env.KINLOOM_PAINT_PROBE ?? path.join(path.dirname(appBinary), 'bench', 'paint_probe');

// Runs the shipped program under the probe until the screen settles; gives the
// last picture it held as { width, height, pixels } (RGB).
function settledScreen(env) {
  const dumps = mkdtempSync(path.join(os.tmpdir(), 'kinloom-paint-'));
  return new Promise((resolve, reject) => {
    const child = spawn(paintProbe, ['--settle', '2500', '--timeout', '30000', '--dump', dumps, '--', appBinary], {
      env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    child.on('exit', () => {
      try {
        const frames = readdirSync(dumps).filter((f) => f.endsWith('.ppm')).sort();
        if (frames.length === 0) throw new Error(`the probe saw nothing:\n${output}`);
        const data = readFileSync(path.join(dumps, frames.at(-1)));
        // P6 header: magic, width and height, maximum, each ended by a newline.
        let at = 0;
        const fields = [];
        while (fields.length < 4) {
          const end = data.indexOf(0x0a, at);
          fields.push(...data.subarray(at, end).toString().split(/\s+/).filter(Boolean));
          at = end + 1;
        }
        resolve({ width: Number(fields[1]), height: Number(fields[2]), pixels: data.subarray(at) });
      } catch (error) {
        reject(error);
      } finally {
        rmSync(dumps, { recursive: true, force: true });
      }
    });
  });
}

// Pixels of the accent colour: the setup card's logo and its button.
function accentPixels({ pixels }) {
  let count = 0;
  for (let i = 0; i + 2 < pixels.length; i += 3) {
    const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
    if (b > 180 && b - r > 80 && b - g > 80) count++;
  }
  return count;
}

describe('the first screen under a Chinese input method', () => {
  // GTK picks its XIM method for a Chinese locale when ibus and fcitx are not
  // installed; with no XIM server to answer, WebKitGTK used to leave the
  // window blank once the password field had the focus.
  for (const [what, extra] of [
    ['zh_CN.UTF-8 with XIM asked for', { LANG: 'zh_CN.UTF-8', GTK_IM_MODULE: 'xim' }],
    ['zh_CN.UTF-8 with GTK choosing for the locale', { LANG: 'zh_CN.UTF-8' }],
  ]) {
    test(`paints the setup screen: ${what}`, async () => {
      const h = makeHome();
      try {
        const env = { ...h.env, ...extra };
        if (!('GTK_IM_MODULE' in extra)) delete env.GTK_IM_MODULE;
        delete env.XMODIFIERS;
        const screen = await settledScreen(env);
        assert.ok(accentPixels(screen) > 500, `the setup card is not on screen (${accentPixels(screen)} accent pixels)`);
      } finally {
        h.remove();
      }
    });
  }
});
