// The host opens the Downloads folder in the file manager when the document
// follows this address; anywhere else it goes nowhere.
export const DOWNLOADS_FOLDER_ADDRESS = 'kinloom-downloads:';

export function openDownloadsFolder(): void {
  window.location.assign(DOWNLOADS_FOLDER_ADDRESS);
}
