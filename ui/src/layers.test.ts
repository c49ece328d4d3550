// Imports run one way: app -> features -> store / components -> api.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const SRC = resolve(__dirname);

// What each folder may import from, besides itself.
const ALLOWED: Record<string, string[]> = {
  app: ['features', 'store', 'components', 'api', 'styles'],
  features: ['store', 'components', 'api', 'styles'],
  store: ['api'],
  components: ['api', 'styles'],
  api: [],
  styles: [],
};

function files(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return files(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

function layerOf(path: string): string {
  return relative(SRC, path).split('/')[0];
}

function upwardImports(root: string): string[] {
  const problems: string[] = [];
  for (const file of files(root)) {
    const from = layerOf(file);
    const allowed = ALLOWED[from];
    if (!allowed) continue;
    const text = readFileSync(file, 'utf8');
    for (const match of text.matchAll(/(?:import|export)[^'"]*?from\s+['"](\.[^'"]+)['"]/g)) {
      const target = layerOf(resolve(dirname(file), match[1]));
      if (target !== from && !allowed.includes(target)) {
        problems.push(`${relative(SRC, file)} imports ${match[1]} (${from} -> ${target})`);
      }
    }
  }
  return problems;
}

// Which features each feature imports.
function featureImports(): Map<string, Set<string>> {
  const graph = new Map<string, Set<string>>();
  const features = join(SRC, 'features');
  for (const file of files(features)) {
    const from = relative(features, file).split('/')[0];
    const text = readFileSync(file, 'utf8');
    for (const match of text.matchAll(/(?:import|export)[^'"]*?from\s+['"](\.[^'"]+)['"]/g)) {
      const target = relative(features, resolve(dirname(file), match[1])).split('/')[0];
      if (target.startsWith('..') || target === from) continue;
      if (!graph.has(from)) graph.set(from, new Set());
      graph.get(from)?.add(target);
    }
  }
  return graph;
}

// Features that reach themselves through others: each path that closes a loop.
function featureCycles(): string[] {
  const graph = featureImports();
  const cycles: string[] = [];
  const walk = (path: string[]) => {
    for (const next of graph.get(path[path.length - 1]) ?? []) {
      if (next === path[0]) cycles.push([...path, next].join(' -> '));
      else if (!path.includes(next) && next > path[0]) walk([...path, next]);
    }
  };
  for (const feature of graph.keys()) walk([feature]);
  return cycles;
}

describe('layers', () => {
  it('imports never run upward', () => {
    expect(upwardImports(SRC)).toEqual([]);
  });

  it('no feature reaches itself through others: they meet in app/', () => {
    expect(featureCycles()).toEqual([]);
  });
});
