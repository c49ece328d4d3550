// Reading and driving the page, shared by the end-to-end suites.
import { By } from 'selenium-webdriver';
import { waitFor } from './session.mjs';

const css = (selector) => By.css(selector);

// The text of every element the selector matches, in document order.
export const texts = (driver, selector) =>
  driver.executeScript(`return Array.from(document.querySelectorAll(arguments[0]), (e) => e.textContent)`, selector);

// Waits until the selector's texts are exactly `expected`; the failure says what was last seen.
export async function waitForTexts(driver, selector, expected, what) {
  let last;
  try {
    await waitFor(async () => {
      last = await texts(driver, selector);
      return JSON.stringify(last) === JSON.stringify(expected);
    }, what);
  } catch (e) {
    e.message += `; last seen ${JSON.stringify(last)}`;
    throw e;
  }
}

// Clicks the button whose text, trimmed, is `label`.
export async function clickButton(driver, label) {
  for (const b of await driver.findElements(css('button'))) {
    if ((await b.getText()).trim() === label) {
      await b.click();
      return;
    }
  }
  throw new Error(`no button ${label}`);
}

// Chooses a contact in a contact chooser as a user does: a click on the field,
// `typed` typed, a click on the choice that reads `label`.
export async function chooseContact(driver, name, typed, label = typed) {
  const field = await driver.findElement(css(`input[name="${name}_search"]`));
  await field.click();
  if (typed !== '') await field.sendKeys(typed);
  const choice = await waitFor(async () => {
    for (const option of await driver.findElements(css('.contact-chooser-list [role="option"]'))) {
      if ((await option.getText()) === label) return option;
    }
    return false;
  }, `the choice ${label}`);
  await choice.click();
}

// The choices a contact chooser lists when opened with nothing typed; Escape closes it again.
export async function contactChoices(driver, name) {
  const field = await driver.findElement(css(`input[name="${name}_search"]`));
  await field.click();
  await driver.wait(async () => (await driver.findElements(css('.contact-chooser-list'))).length > 0, 5000);
  const shown = await texts(driver, '.contact-chooser-list [role="option"]');
  await field.sendKeys('\uE00C');
  return shown;
}

/**
 * Waits until the document has no request in flight, seen twice a frame
 * apart (an answer may send the next request): what a change would do has
 * been done, so "nothing happened" can be asserted.
 */
export async function requestsSettled(driver, timeout = 10_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const quiet = await driver.executeAsyncScript(`
      const done = arguments[0];
      const idle = () => (document.documentElement.dataset.requests ?? '0') === '0';
      if (!idle()) return done(false);
      requestAnimationFrame(() => requestAnimationFrame(() => done(idle())));`);
    if (quiet) return;
    if (Date.now() > deadline) throw new Error('requests still in flight');
    await new Promise((r) => setTimeout(r, 50));
  }
}
