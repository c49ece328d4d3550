import { offerDownload } from '../../components';

export const EXPORT_FILE_NAME = 'kinloom-export.json';

// The file's bytes are exactly the export text (UTF-8); the web view host
// saves the download under the suggested name.
export function offerExportDownload(text: string, doc: Document = document): void {
  offerDownload(text, EXPORT_FILE_NAME, 'application/json', doc);
}
