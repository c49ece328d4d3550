// A file's bytes as text: UTF-8 with or without its byte order mark, else
// GB18030 (what Chinese Excel writes), decided by a strict UTF-8 pass first.

export const MAX_FILE_BYTES = 20 * 1024 * 1024;

export type Decoded = { ok: true; text: string; encoding: 'utf-8' | 'gb18030' } | { ok: false; problem: string };

export function decodeText(bytes: Uint8Array): Decoded {
  if (bytes.length === 0) return { ok: false, problem: '文件是空的' };
  if (bytes.length > MAX_FILE_BYTES) {
    return { ok: false, problem: `文件太大（${Math.ceil(bytes.length / 1024 / 1024)} MB），最多 20 MB` };
  }
  // Text files of any of these kinds never hold a NUL byte; binary files nearly always do.
  if (bytes.subarray(0, 64 * 1024).includes(0)) return { ok: false, problem: '不是文本文件' };
  const hasBom = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf;
  try {
    const text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: false }).decode(bytes);
    return { ok: true, text, encoding: 'utf-8' };
  } catch {
    if (hasBom) return { ok: false, problem: '文件标明是 UTF-8，但其中有无法读取的字节' };
  }
  try {
    const text = new TextDecoder('gb18030', { fatal: true }).decode(bytes);
    return { ok: true, text, encoding: 'gb18030' };
  } catch {
    return { ok: false, problem: '无法识别文件的编码（既不是 UTF-8 也不是 GB18030）' };
  }
}
