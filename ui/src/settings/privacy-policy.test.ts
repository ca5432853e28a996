import { describe, expect, it } from 'vitest';
import { privacyPolicyText } from './privacy-policy';

/** Display columns: full-width and wide characters count two. */
function displayWidth(line: string): number {
  let width = 0;
  for (const char of line) {
    const code = char.codePointAt(0)!;
    const wide =
      (code >= 0x1100 && code <= 0x115f) ||
      (code >= 0x2e80 && code <= 0xa4cf) ||
      (code >= 0xac00 && code <= 0xd7a3) ||
      (code >= 0xf900 && code <= 0xfaff) ||
      (code >= 0xfe30 && code <= 0xfe4f) ||
      (code >= 0xff00 && code <= 0xff60) ||
      (code >= 0xffe0 && code <= 0xffe6);
    width += wide ? 2 : 1;
  }
  return width;
}

const lines = privacyPolicyText.split('\n');
const heavyRule = '='.repeat(74);
const lightRule = '-'.repeat(74);

describe('the privacy policy', () => {
  it('wraps at 72 display columns between rules of 74', () => {
    for (const line of lines) {
      if (line === heavyRule || line === lightRule) continue;
      expect(displayWidth(line), line).toBeLessThanOrEqual(72);
      expect(line, 'a rule of another length').not.toMatch(/^[=-]{20,}$/);
    }
  });

  it('opens with the title between heavy rules and four fields whose values start at column 16', () => {
    expect(lines.slice(0, 3)).toEqual([heavyRule, 'Reelkeep プライバシーポリシー', heavyRule]);
    const fields = new Map(
      ['許諾者:', 'ソフトウェア:', '版数:', '最終更新日:'].map((label) => {
        const line = lines.find((candidate) => candidate.startsWith(label))!;
        const value = line.slice(label.length).trimStart();
        expect(displayWidth(line.slice(0, line.length - value.length)), label).toBe(16);
        return [label, value];
      }),
    );
    expect(fields.get('許諾者:')).toMatch(/^Halvern/);
    expect(fields.get('ソフトウェア:')).toMatch(/^Reelkeep.*本ソフトウェア/);
    expect(fields.get('版数:')).toBe('第2版');
    expect(fields.get('最終更新日:')).toBe('2026年6月24日');
  });

  it('has the nine numbered sections and the contact section in order, each title between rules, and ends with 以上', () => {
    const titles = lines.filter((_line, at) => lines[at - 1] === lightRule && lines[at + 1] === lightRule);
    expect(titles).toEqual([
      '1. 基本方針',
      '2. 収集しない情報',
      '3. ローカルに保存される情報',
      '4. 外部通信について',
      '5. サードパーティ製ソフトウェアについて',
      '6. Cookie・トラッカー',
      '7. お子様のプライバシー',
      '8. ファイルの取扱いに関するご注意',
      '9. 本ポリシーの変更',
      'お問い合わせ',
    ]);
    expect(lines.filter((line) => line !== '').at(-1)).toBe('以上');
  });

  it('names this platform, not another', () => {
    expect(privacyPolicyText).toContain('Linux');
    expect(privacyPolicyText).toContain('WebKitGTK');
    expect(privacyPolicyText).not.toMatch(/Windows|WebView2|Microsoft/);
  });
});
