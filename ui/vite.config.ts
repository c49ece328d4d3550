/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import pages from './src/app/pages.json';

// pages.json beside index.html: the host builds its 显示 menu from it at start.
const pageList: Plugin = {
  name: 'kinloom-page-list',
  generateBundle() {
    const list = pages.map(({ id, label }) => ({ id, label }));
    this.emitFile({ type: 'asset', fileName: 'pages.json', source: JSON.stringify(list) });
  },
};

// The host serves index.html, the entry script and the chunks it imports
// (assets/*.js), one stylesheet, the icon and the worker scripts
// (assets/worker-*.js), under a policy that forbids inline script and blob:
// workers; pages.json is read by the host itself, never served
// workers: keep the output to that shape. The entry holds what the setup and
// lock screens show; the main view and its pages come by import() after.
export default defineConfig({
  base: '/',
  plugins: [pageList],
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    // A chunk's imports are read from the packed files at once: no preload
    // links are worth their helper.
    modulePreload: false,
    target: 'es2020',
  },
  worker: {
    format: 'iife',
    rollupOptions: { output: { entryFileNames: 'assets/worker-[hash].js' } },
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.{ts,tsx}'],
    restoreMocks: true,
    // The theme test reads the stylesheet's text; other CSS stays stubbed out.
    css: { include: [/theme\.css/] },
  },
});
