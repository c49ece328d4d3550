/// <reference types="vitest/config" />
import { defineConfig } from 'vite';

// The host serves index.html, the entry script and the chunks it imports
// (assets/*.js), one stylesheet, the icon and the worker scripts
// (assets/worker-*.js), under a policy that forbids inline script and blob:
// workers: keep the output to that shape. The entry holds what the setup and
// lock screens show; the main view and its pages come by import() after.
export default defineConfig({
  base: '/',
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
