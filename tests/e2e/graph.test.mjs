// The relations graph and the dashboard's charts in the real window: switch
// to the graph, centre on a person, see the neighbours' names, recentre by
// clicking a node, open the whole map (laid out in the worker, then from the
// stored positions), open a person's page by double-clicking their node, and
// read the charts' exact counts from their labels. Then the same map drawn
// the way a large one is (its threshold lowered): hover, pan, zoom, fit,
// click and double-click.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { startSession, waitFor } from './lib/session.mjs';
import { texts, waitForTexts } from './lib/page.mjs';

const PASSWORD = 'correct-horse-battery-1';
const css = (selector) => By.css(selector);

async function openPage(driver, label) {
  for (const row of await driver.findElements(css('.nav-row'))) {
    if ((await row.getText()) === label) return row.click();
  }
  throw new Error(`no navigation row ${label}`);
}

async function clickButton(driver, scope, label) {
  for (const b of await driver.findElements(css(`${scope} button`))) {
    if ((await b.getText()) === label) return b.click();
  }
  throw new Error(`no button ${label} in ${scope}`);
}

describe('relations graph and dashboard charts', () => {
  let app;
  // A command through the page's invoke; its failure fails the test.
  const call = async (name, args = {}) => {
    const reply = await app.invoke(name, args);
    assert.ok(reply.ok, `${name}: ${reply.error}`);
    return reply.value;
  };
  const ids = {};
  let today;

  before(async () => {
    app = await startSession();
    const { driver } = app;
    await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
    await driver.findElement(css('input[placeholder="主密码"]')).sendKeys(PASSWORD);
    await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys(PASSWORD);
    await driver.findElement(css('.auth-submit')).click();
    await driver.wait(until.elementLocated(css('.sidebar')), 10_000);

    for (const [name, tags] of [['甲', '朋友,老乡'], ['乙', '朋友'], ['丙', ''], ['丁', ''], ['戊', '']]) {
      ids[name] = (await call('create_contact', { req: { name, tags } })).id;
    }
    const relate = (a, b, relation_type) =>
      call('create_relation', { req: { from_contact_id: ids[a], to_contact_id: ids[b], relation_type } });
    await relate('甲', '乙', '朋友');
    await relate('丙', '甲', '同事');
    await relate('乙', '丁', '家人');
    today = await driver.executeScript(
      `const d = new Date(); const p = (n) => String(n).padStart(2, '0');
       return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate());`,
    );
    for (const interaction_type of ['见面', '电话']) {
      await call('create_interaction', { req: { contact_id: ids['甲'], interaction_type, date: today } });
    }
  });
  after(async () => app?.close());

  test('centre on a person, see the neighbours, recentre by clicking a node', async () => {
    const { driver } = app;
    await openPage(driver, '关系网');
    await clickButton(driver, '[aria-label="列表 / 图谱"]', '图谱');
    const picker = await driver.wait(until.elementLocated(css('[aria-label="中心联系人"]')), 10_000);
    await picker.sendKeys('甲');
    await driver.wait(until.elementLocated(css('.contact-choice')), 10_000).click();
    await waitForTexts(driver, '.graph-person', ['丙一度', '乙一度'], "甲's neighbours");

    // The node is drawn where the graph says; a click there recentres.
    const canvas = await driver.findElement(css('.graph-canvas'));
    let at;
    await waitFor(async () => {
      at = await driver.executeScript(
        `const g = document.querySelector('.graph-canvas');
         return [g.kinloomGraph.positionOf(arguments[0]), g.clientWidth, g.clientHeight];`,
        ids['乙'],
      );
      return at[0] !== null;
    }, 'the node drawn');
    const [point, width, height] = at;
    await driver
      .actions()
      .move({ origin: canvas, x: Math.round(point.x - width / 2), y: Math.round(point.y - height / 2) })
      .click()
      .perform();
    await waitFor(
      async () => (await canvas.getAttribute('data-centre')) === ids['乙'],
      'the graph recentred on 乙',
    );
    await waitForTexts(driver, '.graph-person', ['丁一度', '甲一度'], "乙's neighbours");

    await clickButton(driver, '[aria-label="深度"]', '二度');
    await waitForTexts(driver, '.graph-person', ['丁一度', '甲一度', '丙二度'], "乙's network to depth two");
    const measures = await driver.executeScript(
      `return performance.getEntriesByName('graph-centre', 'measure').length`,
    );
    assert.ok(measures >= 1, 'the centred view measures its drawing');
  });

  test('the whole map is laid out once, stored, and opened again from the store', async () => {
    const { driver } = app;
    await clickButton(driver, '[aria-label="图谱范围"]', '全图');
    await waitForTexts(driver, '.graph-note', ['另有 1 位联系人没有关系'], 'the note on the map');
    await waitFor(async () => (await call('get_graph_positions')).positions.length === 4, 'positions stored');
    await clickButton(driver, '[aria-label="图谱范围"]', '以人为中心');
    await clickButton(driver, '[aria-label="图谱范围"]', '全图');
    await waitFor(
      () => driver.executeScript(`return performance.getEntriesByName('graph-map-stored', 'measure').length === 1`),
      'the map opened from stored positions',
    );
    const laidOut = await driver.executeScript(
      `return performance.getEntriesByName('graph-map-layout', 'measure').length`,
    );
    assert.equal(laidOut, 1);
  });

  // On the whole map, where a single click would recentre on the node.
  test("double-clicking a node opens that person's page", async () => {
    const { driver } = app;
    let at;
    await waitFor(async () => {
      at = await driver.executeScript(
        `const g = document.querySelector('.graph-canvas');
         return g && !g.dataset.centre && g.kinloomGraph
           ? [g.kinloomGraph.positionOf(arguments[0]), g.clientWidth, g.clientHeight]
           : [null];`,
        ids['丁'],
      );
      return at[0] !== null;
    }, 'the node drawn');
    const canvas = await driver.findElement(css('.graph-canvas'));
    const [point, width, height] = at;
    await driver
      .actions()
      .move({ origin: canvas, x: Math.round(point.x - width / 2), y: Math.round(point.y - height / 2) })
      .doubleClick()
      .perform();
    await waitForTexts(driver, '.person-name', ['丁'], "丁's page");
    assert.equal(
      await driver.executeScript(`return document.querySelector('.page-area').dataset.page`),
      'contacts',
    );
  });

  test('the dashboard charts tell their exact counts', async () => {
    const { driver } = app;
    await openPage(driver, '仪表盘');
    await driver.wait(until.elementLocated(css('.heat-cell')), 10_000);
    const cell = await driver.findElement(css(`.heat-cell[data-date="${today}"]`));
    assert.equal(await cell.getAttribute('aria-label'), `${today}：2 次互动`);
    const months = await texts(driver, '[aria-label="每月互动"] li');
    assert.equal(months.length, 12);
    assert.equal(months[11], `${today.slice(0, 7)}：见面 1，电话 1，共 2 次`);
    const bars = await driver.executeScript(
      `return Array.from(document.querySelectorAll('[aria-label="标签分布"] [role="listitem"]'), (g) => g.getAttribute('aria-label'))`,
    );
    assert.deepEqual(bars, ['朋友：2 位联系人', '老乡：1 位联系人']);
    // The trend is drawn on a canvas by uPlot.
    assert.equal((await driver.findElements(css('.trend-plot canvas'))).length, 1);
  });

  test("the large map's own drawing: hover, pan, zoom, fit, click and double-click", async () => {
    const { driver } = app;
    await openPage(driver, '关系网');
    await clickButton(driver, '[aria-label="列表 / 图谱"]', '图谱');
    await driver.wait(until.elementLocated(css('[aria-label="图谱范围"]')), 10_000);
    // Four nodes count as a large map from here on.
    await driver.executeScript(`window.kinloomLargeMapAbove = 2`);
    const openMap = async () => {
      await clickButton(driver, '[aria-label="图谱范围"]', '全图');
      await driver.wait(until.elementLocated(css('.graph-canvas[data-renderer="map"]')), 10_000);
    };
    await openMap();
    const probe = (script, ...args) =>
      driver.executeScript(`const g = document.querySelector('.graph-canvas').kinloomGraph; ${script}`, ...args);
    const at = async (name) => {
      let point;
      await waitFor(async () => (point = await probe('return g.positionOf(arguments[0])', ids[name])) !== null, `${name} drawn`);
      return point;
    };
    const [width, height] = await driver.executeScript(
      `const g = document.querySelector('.graph-canvas'); return [g.clientWidth, g.clientHeight]`,
    );
    // WebDriver's offsets count from the element's centre.
    const offset = async (p) => ({
      origin: await driver.findElement(css('.graph-canvas')),
      x: Math.round(p.x - width / 2),
      y: Math.round(p.y - height / 2),
    });
    // How far the drawing just inside a node's left rim (clear of its initial)
    // stands from the empty stage in the corner: the largest channel difference.
    const strengthAt = async (name) => {
      const p = await at(name);
      const r = 16 * (await probe('return g.zoom()'));
      return driver.executeScript(
        `const ctx = document.querySelector('.graph-canvas canvas').getContext('2d');
         const here = ctx.getImageData(Math.round(arguments[0]), Math.round(arguments[1]), 1, 1).data;
         const stage = ctx.getImageData(2, 2, 1, 1).data;
         return Math.max(...[0, 1, 2].map((i) => Math.abs(here[i] - stage[i])));`,
        p.x - r * 0.75,
        p.y,
      );
    };
    const full = {};
    await waitFor(async () => (full.丁 = await strengthAt('丁')) > 40, 'the map drawn');
    full.甲 = await strengthAt('甲');
    full.丙 = await strengthAt('丙');

    // Hovering 丙 lights it and 甲, its one relation, and dims 乙 and 丁.
    await driver.actions().move(await offset(await at('丙'))).perform();
    await waitFor(async () => (await probe('return g.hovered()')) === ids['丙'], '丙 hovered');
    await waitFor(async () => (await strengthAt('丁')) < full.丁 / 2, '丁 dimmed');
    assert.equal(await strengthAt('甲'), full.甲);
    assert.equal(await strengthAt('丙'), full.丙);

    // A drag from an empty corner pans by as much.
    const before = await at('甲');
    await driver
      .actions()
      .move(await offset({ x: 10, y: 10 }))
      .press()
      .move(await offset({ x: 70, y: 50 }))
      .release()
      .perform();
    const panned = await at('甲');
    assert.deepEqual([Math.round(panned.x - before.x), Math.round(panned.y - before.y)], [60, 40]);

    // The wheel zooms about the pointer: the node under it stays put; the fit button undoes it.
    const zoom = await probe('return g.zoom()');
    await driver.executeScript(
      `const c = document.querySelector('.graph-canvas canvas');
       const r = c.getBoundingClientRect();
       c.dispatchEvent(new WheelEvent('wheel', { deltaY: -200, clientX: r.left + arguments[0], clientY: r.top + arguments[1], bubbles: true, cancelable: true }));`,
      panned.x,
      panned.y,
    );
    assert.ok((await probe('return g.zoom()')) > zoom, 'zoomed in');
    const still = await at('甲');
    assert.deepEqual([Math.round(still.x), Math.round(still.y)], [Math.round(panned.x), Math.round(panned.y)]);
    await clickButton(driver, '.graph-canvas-wrap', '适应窗口');
    assert.equal(await probe('return g.zoom()'), zoom);
    assert.deepEqual(await at('甲'), before);

    // A click recentres on the node, in the centred view.
    await driver.actions().move(await offset(await at('乙'))).click().perform();
    await waitFor(
      async () => (await driver.findElement(css('.graph-canvas')).getAttribute('data-centre')) === ids['乙'],
      'the graph recentred on 乙',
    );
    await waitForTexts(driver, '.graph-person', ['丁一度', '甲一度'], "乙's neighbours");

    // A double-click opens the person's page, without recentring first.
    await openMap();
    await driver.actions().move(await offset(await at('丁'))).doubleClick().perform();
    await waitForTexts(driver, '.person-name', ['丁'], "丁's page");
  });
});
