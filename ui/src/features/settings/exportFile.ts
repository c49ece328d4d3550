export const EXPORT_FILE_NAME = 'kinloom-export.json';

// The file's bytes are exactly the export text (UTF-8); the web view host
// saves the download under the suggested name.
export function offerExportDownload(text: string, doc: Document = document): void {
  const blob = new Blob([text], { type: 'application/json' });
  const url = URL.createObjectURL(blob);
  const link = doc.createElement('a');
  link.href = url;
  link.download = EXPORT_FILE_NAME;
  link.style.display = 'none';
  doc.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    URL.revokeObjectURL(url);
  }
}
