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
