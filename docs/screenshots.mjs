// Takes the README's pictures of the real window, light and dark, from a
// throw-away notebook filled with a few plausible records.
//
//   dbus-run-session -- node docs/screenshots.mjs [OUT_DIR] [--all]
//
// Needs Xvfb, build/kinloom-e2e (or KINLOOM_E2E_BINARY) and the e2e suite's
// node modules (tests/e2e: npm ci). OUT_DIR defaults to docs/. With --all
// every page and dialog is saved as well, for a look over the whole interface.
//
// The pictures are read from Xvfb's frame buffer (WebKitWebDriver's own
// screenshot command does not answer for this window) and cut to the window:
// the screen's root is black and there is no window manager, so the window is
// the one part of the screen that is not black.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { desktopColorScheme, startSession, waitFor } from '../tests/e2e/lib/session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const all = args.includes('--all');
const outDir = path.resolve(args.find((a) => !a.startsWith('--')) ?? here);
mkdirSync(outDir, { recursive: true });

const CONTACTS = [
  { name: '张伟', phone: '138 0013 8000', email: 'zhangwei@xinghe.cn', company: '星河科技', position: '产品经理', tags: '同事,VIP' },
  { name: '李娜', phone: '139 1234 5678', company: '云帆设计', position: '设计总监', tags: '朋友,设计' },
  { name: '王芳', email: 'wangfang@example.edu.cn', position: '大学老师', tags: '同学' },
  { name: '陈晨', company: '北辰资本', position: '投资经理', tags: '客户,VIP', notes: '喜欢喝乌龙茶' },
  { name: '刘洋', tags: '朋友' },
  { name: '赵敏', company: '华光医院', position: '医生', tags: '家人' },
];

// [from, to, type, notes], by name.
const RELATIONS = [
  ['张伟', '李娜', '同事', '曾在同一个项目组'],
  ['李娜', '刘洋', '朋友', ''],
  ['王芳', '赵敏', '家人', '表姐妹'],
  ['陈晨', '张伟', '合作伙伴', ''],
];

// [name, type, content, date]
const INTERACTIONS = [
  ['张伟', '见面', '讨论新版本的发布计划', '2026-12-14'],
  ['李娜', '微信', '约好周末一起爬山', '2026-12-12'],
  ['陈晨', '聚餐', '年终答谢晚宴', '2026-12-10'],
  ['王芳', '电话', '', '2026-12-05'],
  ['赵敏', '送礼', '生日礼物：一本书', '2026-11-28'],
];

async function call(app, name, args = {}) {
  const reply = await app.invoke(name, args);
  if (!reply.ok) throw new Error(`${name} failed: ${reply.error}`);
  return reply.value;
}

async function fill(app) {
  await call(app, 'setup_master_password', { password: 'correct-horse-battery-1' });
  const ids = {};
  for (const c of CONTACTS) ids[c.name] = (await call(app, 'create_contact', { req: c })).id;
  for (const [from, to, type, notes] of RELATIONS) {
    await call(app, 'create_relation', {
      req: { from_contact_id: ids[from], to_contact_id: ids[to], relation_type: type, label: '', notes },
    });
  }
  for (const [name, type, content, date] of INTERACTIONS) {
    await call(app, 'create_interaction', { req: { contact_id: ids[name], interaction_type: type, content, date } });
  }
}

// Room for the window (960 x 680 inside, plus its menu bar) wherever it is placed.
const WIDTH = 1280;
const HEIGHT = 900;

async function startXvfb() {
  const fbdir = mkdtempSync(path.join(os.tmpdir(), 'kinloom-fb-'));
  for (let n = 90; n < 140; n++) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    const xvfb = spawn('Xvfb', [`:${n}`, '-screen', '0', `${WIDTH}x${HEIGHT}x24`, '-br', '-fbdir', fbdir, '-nolisten', 'tcp'], {
      stdio: 'ignore',
    });
    const up = await waitFor(
      () => xvfb.exitCode !== null || existsSync(`/tmp/.X11-unix/X${n}`),
      'Xvfb',
    );
    if (up && xvfb.exitCode === null) {
      process.env.DISPLAY = `:${n}`;
      return {
        frame: path.join(fbdir, 'Xvfb_screen0'),
        stop: () => {
          xvfb.kill('SIGTERM');
          rmSync(fbdir, { recursive: true, force: true });
        },
      };
    }
  }
  throw new Error('no free display for Xvfb');
}

// Xvfb's frame buffer is an XWD image: a header of 32-bit fields, the window
// name, a colour map, then 32-bit pixels with the masks the header names.
function xwdToPng(xwd) {
  let be = xwd.readUInt32BE(0) < 0x10000;
  const field = (i) => (be ? xwd.readUInt32BE(i * 4) : xwd.readUInt32LE(i * 4));
  const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine, redMask, greenMask, blueMask, ncolors] = [
    field(0), field(4), field(5), field(7), field(11), field(12), field(14), field(15), field(16), field(19),
  ];
  if (bitsPerPixel !== 32) throw new Error(`unexpected ${bitsPerPixel} bits per pixel`);
  const shift = (mask) => 31 - Math.clz32(mask) - 7;
  const [rs, gs, bs] = [shift(redMask), shift(greenMask), shift(blueMask)];
  const start = headerSize + ncolors * 12;
  const pixel = (x, y) => {
    const at = start + y * bytesPerLine + x * 4;
    return (byteOrder === 0 ? xwd.readUInt32LE(at) : xwd.readUInt32BE(at)) & (redMask | greenMask | blueMask);
  };
  // The window: the bounding box of everything that is not the black root.
  let [left, top, right, bottom] = [width, height, -1, -1];
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (pixel(x, y) === 0) continue;
      left = Math.min(left, x);
      right = Math.max(right, x);
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  }
  if (right < 0) throw new Error('the screen is empty');
  const w = right - left + 1;
  const h = bottom - top + 1;
  const raw = Buffer.alloc(h * (1 + w * 3));
  for (let y = 0; y < h; y++) {
    const row = y * (1 + w * 3);
    raw[row] = 0;
    for (let x = 0; x < w; x++) {
      const p = pixel(left + x, top + y);
      const o = row + 1 + x * 3;
      raw[o] = (p >>> rs) & 0xff;
      raw[o + 1] = (p >>> gs) & 0xff;
      raw[o + 2] = (p >>> bs) & 0xff;
    }
  }
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 2, 0, 0, 0], 8); // 8-bit RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

let screen;

const script = (app, body, ...rest) => app.driver.executeScript(body, ...rest);

async function openPage(app, label) {
  await script(
    app,
    `for (const row of document.querySelectorAll('.nav-row')) if (row.textContent === arguments[0]) row.click();`,
    label,
  );
  // Time for the page's loads to answer and be drawn.
  await new Promise((r) => setTimeout(r, 700));
}

async function save(app, file) {
  // Two animation frames, so what the last change drew is in the buffer.
  await app.driver.executeAsyncScript(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));',
  );
  await new Promise((r) => setTimeout(r, 300));
  writeFileSync(path.join(outDir, file), xwdToPng(readFileSync(screen.frame)));
  console.log('saved', path.join(outDir, file));
}

async function shoot(scheme, suffix, mainPage) {
  const app = await startSession({ prepare: desktopColorScheme(scheme) });
  console.log(`${scheme}: window open`);
  try {
    if (all) await save(app, `setup-${suffix}.png`);
    await fill(app);
    console.log(`${scheme}: notebook filled`);
    // The vault is open now; a reload lets the document find it so.
    await app.driver.navigate().refresh();
    await waitFor(() => script(app, `return !!document.querySelector('.sidebar')`), 'the main view');
    await openPage(app, mainPage);
    await save(app, `screenshot-${suffix}.png`);
    if (!all) return;
    for (const [label, file] of [
      ['仪表盘', 'dashboard'],
      ['联系人', 'contacts'],
      ['关系网', 'relations'],
      ['互动记录', 'interactions'],
      ['设置', 'settings'],
    ]) {
      await openPage(app, label);
      await save(app, `${file}-${suffix}.png`);
      if (file === 'settings') continue;
      const opened = await script(
        app,
        `const b = document.querySelector('.add-button'); if (b) b.click(); return !!b;`,
      );
      if (opened) {
        await new Promise((r) => setTimeout(r, 400));
        await save(app, `${file}-dialog-${suffix}.png`);
        await script(app, `document.querySelector('[role="dialog"] .button-cancel').click();`);
      }
    }
    await openPage(app, '联系人');
    await script(app, `document.querySelector('.contact-edit').click();`);
    await new Promise((r) => setTimeout(r, 400));
    await save(app, `contacts-editor-${suffix}.png`);
    await script(app, `document.querySelector('[role="dialog"] .button-cancel').click();`);
    await script(app, `document.querySelector('.lock-row').click();`);
    await waitFor(() => script(app, `return !!document.querySelector('.auth-submit')`), 'the unlock screen');
    // An empty password is refused: the card shows the error box.
    await script(app, `document.querySelector('.auth-submit').click();`);
    await new Promise((r) => setTimeout(r, 700));
    await save(app, `unlock-error-${suffix}.png`);
  } finally {
    await app.close();
  }
}

screen = await startXvfb();
try {
  await shoot('default', 'light', '仪表盘');
  await shoot('prefer-dark', 'dark', '联系人');
} finally {
  screen.stop();
}
