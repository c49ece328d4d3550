/// <reference types="vitest/config" />
import { defineConfig } from 'vite';

// The host serves exactly index.html, one script, one stylesheet and the icon,
// under a policy that forbids inline script: keep the output to that shape.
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
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.{ts,tsx}'],
    restoreMocks: true,
    // The theme test reads the stylesheet's text; other CSS stays stubbed out.
    css: { include: [/theme\.css/] },
  },
});
