/// <reference types="vitest/config" />
import { defineConfig } from 'vite';

// The host serves index.html, one script, one stylesheet, the icon and one
// worker script (assets/worker-*.js, the map's layout), under a policy that
// forbids inline script and blob: workers: keep the output to that shape.
export default defineConfig({
  base: '/',
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    target: 'es2020',
    rollupOptions: { output: { inlineDynamicImports: true } },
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
