/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';
import { pagePackages } from './notices/page-packages.ts';

export default defineConfig({
  plugins: [
    react(),
    tailwindcss(),
    // The licence notices of what the page bundles; tailwindcss's generated stylesheet is part of
    // the page although none of its modules is.
    pagePackages({
      outFile: fileURLToPath(new URL('./dist-notices/page-packages.json', import.meta.url)),
      alsoBundled: ['tailwindcss'],
    }),
  ],
  // The shell serves dist/ at the root of its fixed custom-scheme origin.
  base: '/',
  // The wasm encoder locates its .wasm next to its own module; pre-bundling would move the module away from it.
  optimizeDeps: { exclude: ['@jsquash/webp'] },
  server: { port: 1420, strictPort: true },
  build: { outDir: 'dist', assetsDir: 'assets', target: 'es2022' },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'notices/**/*.test.{ts,mjs}'],
    // A test's time limit only catches a test that hangs: on a loaded machine a sound one can take
    // several times its usual second or two.
    testTimeout: 30_000,
    benchmark: { include: ['bench/**/*.bench.ts'] },
  },
});
