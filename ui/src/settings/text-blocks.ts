export interface TextBlock {
  text: string;
  lines: number;
}

/** The text cut into blocks of whole lines, `linesPerBlock` each (the last may hold fewer). */
export function textBlocks(text: string, linesPerBlock: number): TextBlock[] {
  const lines = text.split('\n');
  const blocks: TextBlock[] = [];
  for (let at = 0; at < lines.length; at += linesPerBlock) {
    const part = lines.slice(at, at + linesPerBlock);
    blocks.push({ text: part.join('\n'), lines: part.length });
  }
  return blocks;
}
