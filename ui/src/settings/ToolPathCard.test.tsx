// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ToolPathCard, type ToolPathField } from './ToolPathCard';
import type { ToolPathState } from '../model/tool-paths';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  container = document.createElement('div');
  root = createRoot(container);
});
afterEach(() => act(() => root.unmount()));

const field = (path: string, check: ToolPathState): ToolPathField => ({ path, check, onChange: () => {} });
const blank = field('', { status: 'idle', detected: null });

function render(ffmpeg: ToolPathField, expanded: boolean) {
  act(() =>
    root.render(<ToolPathCard expanded={expanded} onToggle={() => {}} ffmpeg={ffmpeg} externalPlayer={blank} />),
  );
  return container.querySelector('[data-exec-drop="ffmpeg"]');
}

describe('the ffmpeg field', () => {
  it.each([
    ['idle', { status: 'idle', detected: null }, 'Checking', false, null],
    ['checking', { status: 'checking', detected: null }, 'Checking', true, null],
    ['valid', { status: 'valid', detected: 'ffmpeg version 5.1' }, 'Valid', false, 'Detected: ffmpeg version 5.1'],
    ['valid with no output', { status: 'valid', detected: '' }, 'Valid', false, null],
    ['invalid', { status: 'invalid', detected: null }, 'Error', false, 'Invalid path or file not found'],
  ] as const)('%s shows its pill and line', (_name, check, pill, ring, line) => {
    const block = render(field('/usr/bin/ffmpeg', check), true)!;
    expect(block.textContent).toContain(pill);
    expect(Boolean(block.querySelector('[data-testid="checking-ring"]'))).toBe(ring);
    const lines = [...block.querySelectorAll('p.font-mono')].map((p) => p.textContent);
    expect(lines).toEqual(line === null ? [] : [line]);
  });

  it('shows no pill for a blank path, and the marker only while expanded', () => {
    const block = render(field('   ', { status: 'idle', detected: null }), true)!;
    expect(block.textContent).not.toMatch(/Checking|Valid|Error/);
    expect(render(field('/usr/bin/ffmpeg', { status: 'valid', detected: 'x' }), false)).toBeNull();
  });

  it.each([
    ['valid', '✓'],
    ['invalid', '✗'],
    ['checking', '…'],
    ['idle', '…'],
  ] as const)('collapsed, badges a %s path with %s', (status, mark) => {
    render(field('/usr/bin/ffmpeg', { status, detected: null }), false);
    expect(container.querySelector('button')?.textContent).toContain(`FF ${mark}`);
    expect(container.querySelector('button')?.textContent).not.toContain('EXT');
  });
});
