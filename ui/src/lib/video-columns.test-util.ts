import type { Tag, Video } from './records';
import layout from './video-fields.json';

/**
 * `videos` in the core's compact columns (src/library/video_listing.cpp), for fake shells: each
 * field carried as video-fields.json says, so the page's decoder reads it back into the same records.
 */
export function encodeVideoColumns(videos: readonly Video[]): string {
  const texts: string[] = [];
  const textAt = new Map<string, number>();
  const shared = (text: string | null) => {
    if (text === null) return -1;
    if (!textAt.has(text)) textAt.set(text, texts.push(text) - 1);
    return textAt.get(text) as number;
  };
  const tags: Tag[] = [];
  const tagAt = new Map<string, number>();
  const tagPosition = (tag: Tag) => {
    if (!tagAt.has(tag.id)) tagAt.set(tag.id, tags.push(tag) - 1);
    return tagAt.get(tag.id) as number;
  };
  const folder = (path: string) => shared(path.slice(0, path.lastIndexOf('/') + 1));
  const name = (path: string) => path.slice(path.lastIndexOf('/') + 1);
  const plain = (values: readonly unknown[]) => JSON.stringify(values);
  const columnsOf = (key: keyof Video, carry: string): string[] => {
    const values = videos.map((video) => video[key]);
    switch (carry) {
      case 'plain':
        return [plain(values)];
      case 'number':
        return [numbers(values as (number | null)[])];
      case 'shared':
        return [numbers((values as (string | null)[]).map(shared))];
      case 'flag':
        return [numbers(values.map((value) => (value ? 1 : 0)))];
      case 'path':
        return [numbers((values as string[]).map(folder)), plain((values as string[]).map(name))];
      case 'thumbnail':
        return [
          numbers((values as string[]).map(folder)),
          plain(
            videos.map((video, at) => {
              const thumbnail = name(values[at] as string);
              return thumbnail.startsWith(video.id) ? shared(thumbnail.slice(video.id.length)) : thumbnail;
            }),
          ),
        ];
      case 'tags':
        return [
          numbers(videos.map((video) => video.tags.length)),
          plain(videos.flatMap((video) => video.tags.map(tagPosition))),
        ];
      default:
        throw new Error(`The page does not know the carry "${carry}"`);
    }
  };
  const fieldColumns = layout.fields.flatMap(({ key, carry }) => columnsOf(key as keyof Video, carry));
  const headerTexts: Record<string, string> = {
    count: String(videos.length),
    texts: JSON.stringify(texts),
    tags: JSON.stringify(tags),
  };
  return `[${[...layout.header.map((element) => headerTexts[element]), ...fieldColumns].join(',')}]`;
}

/** A column of numbers, as runs when that is shorter, as the core sends them. */
function numbers(values: readonly (number | null)[]): string {
  const plain = JSON.stringify(values);
  const runs: (number | null)[] = [];
  for (const value of values) {
    if (runs.length > 0 && runs[runs.length - 2] === value) (runs[runs.length - 1] as number)++;
    else runs.push(value, 1);
  }
  const coded = JSON.stringify({ runs });
  return coded.length < plain.length ? coded : plain;
}
