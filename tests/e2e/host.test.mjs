// The desktop host as a user's machine sees it: the window, the packed
// document and its policy, the invoke bridge, confirmations and downloads.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { until } from 'selenium-webdriver';
import { desktopColorScheme, ORIGIN, startSession, waitFor } from './lib/session.mjs';

const POLICY = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' asset:; script-src 'self'";
const PASSWORD = 'correct-horse-battery-1';

describe('the window and its document', () => {
  let app;
  before(async () => {
    app = await startSession();
  });
  after(async () => app?.close());

  test('opens centred with a 960 x 680 document area and will not shrink under 800 x 560', async () => {
    const { driver } = app;
    assert.deepEqual(await driver.executeScript('return [innerWidth, innerHeight]'), [960, 680]);
    assert.equal(await driver.getTitle(), 'Kinloom');

    const rect = await driver.manage().window().getRect();
    const screen = await driver.executeScript('return [screen.width, screen.height]');
    assert.ok(Math.abs(rect.x - (screen[0] - rect.width) / 2) <= 1, `x ${rect.x} is not centred`);
    assert.ok(Math.abs(rect.y - (screen[1] - rect.height) / 2) <= 1, `y ${rect.y} is not centred`);

    await driver.manage().window().setRect({ width: 400, height: 300 });
    await waitFor(async () => (await driver.executeScript('return innerWidth')) === 800, 'the resize');
    assert.deepEqual(await driver.executeScript('return [innerWidth, innerHeight]'), [800, 560]);

    await driver.manage().window().setRect({ width: 1100, height: rect.height + 100 });
    await waitFor(async () => (await driver.executeScript('return innerWidth')) === 1100, 'the resize');
  });

  test('"/" and paths naming no packed file serve the document with the content policy', async () => {
    const { driver } = app;
    for (const where of ['/', '/index.html', '/no/such/page', '/assets/missing.js', '/contacts/']) {
      const head = await driver.executeAsyncScript(
        `const done = arguments[1];
         fetch(arguments[0]).then(async (r) => done({
           status: r.status,
           type: r.headers.get('content-type'),
           policy: r.headers.get('content-security-policy'),
           root: (await r.text()).includes('<div id="root">'),
         }), (e) => done({ error: String(e) }));`,
        where,
      );
      assert.deepEqual(head, { status: 200, type: 'text/html', policy: POLICY, root: true }, where);
    }

    // Asked in the page: the first screen's element may be replaced while
    // a handle to it is being made.
    const rendered = () => driver.executeScript(`return document.querySelector('#root > *') !== null`);
    await driver.get(`${ORIGIN}/no/such/page`);
    await driver.wait(rendered, 10_000);
    assert.equal(await driver.getCurrentUrl(), `${ORIGIN}/no/such/page`);
    await driver.get(`${ORIGIN}/`);
    await driver.wait(rendered, 10_000);
  });

  test('the document\'s script and stylesheet come with their own types and no policy header', async () => {
    const heads = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       const urls = [document.querySelector('script[type=module]').src,
                     document.querySelector('link[rel=stylesheet]').href];
       Promise.all(urls.map((u) => fetch(u).then((r) => [r.headers.get('content-type'),
                                                          r.headers.get('content-security-policy')])))
         .then(done, (e) => done(String(e)));`,
    );
    assert.deepEqual(heads, [
      ['text/javascript', null],
      ['text/css', null],
    ]);
  });

  test('an inline script does not run while the module script does', async () => {
    const outcome = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       let violation = null;
       document.addEventListener('securitypolicyviolation', (e) => { violation = e.effectiveDirective; });
       const s = document.createElement('script');
       s.textContent = 'window.__inlineRan = true;';
       document.body.append(s);
       setTimeout(() => done({
         inlineRan: window.__inlineRan === true,
         violation,
         moduleRendered: document.getElementById('root').childElementCount > 0,
       }), 300);`,
    );
    assert.deepEqual(outcome, { inlineRan: false, violation: 'script-src-elem', moduleRendered: true });
  });

  test('an image from a network address does not load, one from the document\'s origin does', async () => {
    let requests = 0;
    const server = http.createServer((req, res) => {
      requests += 1;
      res.writeHead(200, { 'content-type': 'image/svg+xml' });
      res.end('<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    try {
      const remote = `http://127.0.0.1:${server.address().port}/pixel.svg`;
      const results = await app.driver.executeAsyncScript(
        `const [remote, done] = arguments;
         const own = document.querySelector('link[rel=icon]').href;
         const load = (src) => new Promise((resolve) => {
           const img = new Image();
           img.onload = () => resolve('loaded');
           img.onerror = () => resolve('refused');
           img.src = src;
         });
         Promise.all([load(remote), load(own)]).then(done);`,
        remote,
      );
      assert.deepEqual(results, ['refused', 'loaded']);
      assert.equal(requests, 0, 'the network address was contacted');
    } finally {
      server.close();
    }
  });

  test('the view never navigates away from the packed document', async () => {
    const { driver } = app;
    const opened = await driver.executeScript(
      `location.href = 'https://example.invalid/'; return window.open('https://example.invalid/') === null;`,
    );
    assert.equal(opened, true);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await driver.getCurrentUrl(), `${ORIGIN}/`);
    assert.equal((await driver.getAllWindowHandles()).length, 1);
  });
});

describe('invoke', () => {
  let app;
  before(async () => {
    app = await startSession();
  });
  after(async () => app?.close());

  test('resolves with the decoded success value', async () => {
    const cases = [
      ['check_has_master_password', {}, false],
      ['check_has_master_password', undefined, false],
      ['is_unlocked', { ignored: 1 }, false],
      ['lock', {}, null],
    ];
    for (const [name, args, value] of cases) assert.deepEqual(await app.invoke(name, args), { ok: true, value }, name);
  });

  test('rejects with the error text and its kind', async () => {
    const cases = [
      ['Lock', {}, 'Command Lock not found', 'unknown_command'],
      [
        'unlock',
        {},
        'invalid args `password` for command `unlock`: command unlock missing required key password',
        'invalid_args',
      ],
      ['get_contacts', {}, '应用已锁定', 'app_locked'],
      // The host's own file commands go through the same gate.
      ['upload_backup_begin', {}, '应用已锁定', 'app_locked'],
      ['backup_store', { path: '/tmp/x.age', passphrase: 'x' }, 'invoke refused: backup_store names a file, so only the headless runner may use it', 'refused'],
    ];
    for (const [name, args, error, kind] of cases)
      assert.deepEqual(await app.invoke(name, args), { ok: false, error, kind }, name);
    const shape = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       window.__KINLOOM__.invoke('get_contacts', {}).catch((e) =>
         done({ message: e.message, kind: e.kind, text: String(e), isError: e instanceof Error }));`,
    );
    assert.deepEqual(shape, { message: '应用已锁定', kind: 'app_locked', text: '应用已锁定', isError: true });
  });

  test('names reach the core whole; what is not a POST from the document is refused', async () => {
    for (const name of ['中文', 'a/b?c#d', '%41', 'lone \ud800'])
      assert.deepEqual(
        await app.invoke(name, {}),
        { ok: false, error: `Command ${name.replace('\ud800', '\ufffd')} not found`, kind: 'unknown_command' },
        name,
      );
    const direct = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      fetch('/.invoke/is_unlocked').then((r) => r.text()).then(done, (e) => done('failed: ' + e));`);
    assert.equal(direct, '0{"message":"invoke refused: malformed request","kind":"refused"}');
  });

  test('the page cannot replace the bridge', async () => {
    await app.driver.executeScript("window.fetch = () => Promise.reject('replaced');");
    await app.driver.executeScript('try { window.__KINLOOM__ = null; } catch {} try { window.__KINLOOM__.invoke = null; } catch {}');
    assert.deepEqual(await app.invoke('is_unlocked', {}), { ok: true, value: false });
  });
});

describe('confirmations', () => {
  let app;
  before(async () => {
    app = await startSession();
  });
  after(async () => app?.close());

  // The page sends its command only when confirm() answers true.
  async function askToSetPassword(answer) {
    const { driver } = app;
    await driver.executeScript(
      `window.__answer = 'pending';
       setTimeout(() => {
         const ok = confirm('确定要继续吗？');
         window.__answer = ok;
         if (ok) window.__KINLOOM__.invoke('setup_master_password', { password: arguments[0] });
       }, 0);`,
      PASSWORD,
    );
    const dialog = await driver.wait(until.alertIsPresent(), 5000);
    assert.equal(await dialog.getText(), '确定要继续吗？');
    if (answer) await dialog.accept();
    else await dialog.dismiss();
    await waitFor(async () => (await driver.executeScript('return window.__answer')) !== 'pending', 'the answer');
    return driver.executeScript('return window.__answer');
  }

  test('Cancel answers false and sends nothing; OK answers true', async () => {
    assert.equal(await askToSetPassword(false), false);
    assert.deepEqual(await app.invoke('check_has_master_password'), { ok: true, value: false });

    assert.equal(await askToSetPassword(true), true);
    await waitFor(async () => (await app.invoke('check_has_master_password')).value === true, 'the password');
  });
});

describe('downloads', () => {
  let app;
  before(async () => {
    app = await startSession({
      prepare: (dirs) => writeFileSync(path.join(dirs.downloads, 'kinloom-export.json'), 'an older export'),
    });
  });
  after(async () => app?.close());

  async function download(text, name) {
    await app.driver.executeScript(
      `const [text, name] = arguments;
       const a = document.createElement('a');
       a.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
       a.download = name;
       document.body.append(a);
       a.click();
       a.remove();`,
      text,
      name,
    );
  }

  async function landed(file, expected) {
    const where = path.join(app.dirs.downloads, file);
    // WebKit replaces the reserved empty file as it writes: for a moment it may be gone.
    const holds = () => {
      try {
        return readFileSync(where).equals(expected);
      } catch {
        return false;
      }
    };
    await waitFor(() => existsSync(where) && holds(), `${file} with the export`);
    return readFileSync(where);
  }

  test('the export lands under its name, never over an existing file, with exactly its bytes', async () => {
    assert.equal((await app.invoke('setup_master_password', { password: PASSWORD })).ok, true);
    const created = await app.invoke('create_contact', { req: { name: '张三', tags: '朋友,同事', notes: '第一行\n第二行' } });
    assert.equal(created.ok, true, JSON.stringify(created));
    const exported = await app.invoke('export_data');
    assert.equal(exported.ok, true);
    assert.equal(typeof exported.value, 'string');
    const bytes = Buffer.from(exported.value, 'utf8');

    await download(exported.value, 'kinloom-export.json');
    assert.deepEqual(await landed('kinloom-export (1).json', bytes), bytes);
    await download(exported.value, 'kinloom-export.json');
    assert.deepEqual(await landed('kinloom-export (2).json', bytes), bytes);

    assert.equal(readFileSync(path.join(app.dirs.downloads, 'kinloom-export.json'), 'utf8'), 'an older export');
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(readdirSync(app.dirs.downloads).sort(), [
      'kinloom-export (1).json',
      'kinloom-export (2).json',
      'kinloom-export.json',
    ]);
  });

  test('a suggested name cannot climb out of the Downloads folder', async () => {
    const bytes = Buffer.from('{"x":1}');
    await download('{"x":1}', '../../escape.json');
    assert.deepEqual(await landed('escape.json', bytes), bytes);
    assert.equal(existsSync(path.join(app.dirs.root, 'escape.json')), false);
  });
});

describe('appearance', () => {
  for (const [scheme, dark] of [
    ['prefer-dark', true],
    ['default', false],
  ]) {
    test(`the document's prefers-color-scheme follows the desktop's ${scheme}`, async () => {
      const app = await startSession({ prepare: desktopColorScheme(scheme) });
      try {
        const matches = await app.driver.executeScript("return matchMedia('(prefers-color-scheme: dark)').matches");
        assert.equal(matches, dark);
      } finally {
        await app.close();
      }
    });
  }
});

describe('links', () => {
  let app;
  let opened;
  let fontSetups;
  before(async () => {
    // A stand-in default handler for web, mail and phone addresses that
    // writes down every address it is asked to open, and the fontconfig
    // file it was started with.
    app = await startSession({
      prepare: (dirs) => {
        opened = path.join(dirs.root, 'opened.txt');
        fontSetups = path.join(dirs.root, 'fontconfig.txt');
        const recorder = path.join(dirs.root, 'recorder.sh');
        writeFileSync(
          recorder,
          `#!/bin/sh\nprintf '%s\\n' "\${FONTCONFIG_FILE-none}" >> '${fontSetups}'\n` +
            `printf '%s\\n' "$1" >> '${opened}'\n`,
          { mode: 0o755 },
        );
        const apps = path.join(dirs.data, 'applications');
        mkdirSync(apps, { recursive: true });
        const kinds = ['http', 'https', 'mailto', 'tel', 'file'].map((k) => `x-scheme-handler/${k}`);
        writeFileSync(
          path.join(apps, 'recorder.desktop'),
          `[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=${recorder} %u\n` +
            `MimeType=${kinds.join(';')};\n`,
        );
        writeFileSync(
          path.join(dirs.config, 'mimeapps.list'),
          `[Default Applications]\n${kinds.map((k) => `${k}=recorder.desktop`).join('\n')}\n`,
        );
      },
    });
  });
  after(async () => app?.close());

  const openedSoFar = () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []);

  async function clickLink(href, { target } = {}) {
    const { driver } = app;
    const link = await driver.executeScript(
      `const a = document.createElement('a');
       a.href = arguments[0];
       if (arguments[1]) a.target = arguments[1];
       a.textContent = 'link';
       a.style = 'position:fixed;left:20px;top:20px;z-index:99999;font-size:30px;background:#fff';
       document.body.append(a);
       return a;`,
      href,
      target ?? null,
    );
    await driver.actions({ async: true }).click(link).perform();
    await driver.executeScript('arguments[0].remove()', link);
  }

  // WebDriver's clicks carry no held Control or Shift key into the page, so
  // those clicks are pinned by the host's unit tests of the same rule.
  test('new-window clicks on web, mail and phone links go to the system handler', async () => {
    const cases = [
      ['https://example.com/blank', { target: '_blank' }],
      ['http://example.com/blank', { target: '_blank' }],
      ['mailto:someone@example.com', { target: '_blank' }],
      ['tel:+8610086', { target: '_blank' }],
    ];
    for (const [href, how] of cases) {
      await clickLink(href, how);
      await waitFor(() => openedSoFar().includes(href), `${href} to be handed over`);
    }
    assert.equal(await app.driver.getCurrentUrl(), `${ORIGIN}/`);
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
    // The window's own font setup stays with the window: the handler gets the user's.
    const setups = readFileSync(fontSetups, 'utf8').split('\n').filter(Boolean);
    assert.deepEqual(setups, cases.map(() => process.env.FONTCONFIG_FILE ?? 'none'));
  });

  test('plain clicks and other schemes open nothing and leave the document in place', async () => {
    const before = openedSoFar().length;
    await clickLink('https://example.com/plain');
    await clickLink('file:///etc/passwd', { target: '_blank' });
    await new Promise((r) => setTimeout(r, 1000));
    assert.deepEqual(openedSoFar().slice(before), []);
    assert.equal(await app.driver.getCurrentUrl(), `${ORIGIN}/`);
  });
});
