// The setup and lock screens start with only what they show: the code the
// entry reaches by static imports holds no page, none of the pages'
// libraries and no component framework (those come with the main view, by
// import()).
import { existsSync, readFileSync } from 'node:fs';
import { dirname, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const SRC = resolve(__dirname, '..');

function resolveModule(from: string, spec: string): string {
  const base = resolve(dirname(from), spec);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`]) {
    if (existsSync(candidate) && /\.(ts|tsx)$/.test(candidate)) return candidate;
  }
  if (/\.css$/.test(spec)) return base;
  throw new Error(`${relative(SRC, from)}: cannot resolve ${spec}`);
}

// Every file and package the entry reaches without import(); type-only
// imports leave nothing in the bundle and are skipped.
function staticReach(entry: string): { files: string[]; packages: string[] } {
  const files = new Set<string>();
  const packages = new Set<string>();
  const queue = [entry];
  while (queue.length > 0) {
    const file = queue.pop()!;
    if (files.has(file)) continue;
    files.add(file);
    if (file.endsWith('.css')) continue;
    const text = readFileSync(file, 'utf8');
    for (const m of text.matchAll(/^\s*(?:import|export)\s+(type\s+)?(?:[^'";]*?\s+from\s+)?['"]([^'"]+)['"]/gm)) {
      if (m[1]) continue;
      const spec = m[2];
      if (spec.startsWith('.')) queue.push(resolveModule(file, spec));
      else packages.add(spec);
    }
  }
  return { files: [...files].map((f) => relative(SRC, f)).sort(), packages: [...packages].sort() };
}

describe('the first screen', () => {
  const reach = staticReach(resolve(SRC, 'main.tsx'));

  it('loads no page and no page library before the main view is asked for', () => {
    expect(reach.packages).toEqual(['zustand/vanilla']);
    expect(reach.files).not.toContain('app/MainView.tsx');
    const features = reach.files.filter((f) => f.startsWith('features/'));
    expect(features.every((f) => /^features\/(auth|settings\/wipe)/.test(f))).toBe(true);
  });

  it('reaches the main view through the loader', () => {
    expect(reach.files).toContain('app/mainViewLoader.ts');
    expect(readFileSync(resolve(SRC, 'app/mainViewLoader.ts'), 'utf8')).toMatch(/import\('\.\/mainViewRoot'\)/);
  });
});
