import type { Tag, Video } from './records';

/**
 * `videos` in the core's compact columns (src/library/video_listing.cpp), for fake shells: the
 * page's decoder reads it back into the same records.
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
  const column = <T,>(value: (video: Video) => T) => videos.map(value);
  const columns = [
    column((v) => v.id),
    column((v) => v.title),
    column((v) => v.duration),
    column((v) => folder(v.thumbnailUrl)),
    column((v) => {
      const thumbnail = name(v.thumbnailUrl);
      return thumbnail.startsWith(v.id) ? shared(thumbnail.slice(v.id.length)) : thumbnail;
    }),
    column((v) => folder(v.videoUrl)),
    column((v) => name(v.videoUrl)),
    column((v) => v.tags.length),
    videos.flatMap((v) => v.tags.map(tagPosition)),
    column((v) => v.rating),
    column((v) => v.createdAt),
    column((v) => shared(v.resolution)),
    column((v) => v.fileSize),
    column((v) => shared(v.mediaType)),
    column((v) => shared(v.artist)),
    column((v) => shared(v.album)),
    column((v) => v.lastPosition),
    column((v) => (v.needsExternalPlayer ? 1 : 0)),
    column((v) => (v.customThumbnail ? 1 : 0)),
  ];
  // Columns of numbers go as runs when that is shorter, as the core sends them.
  const numbers = new Set([2, 3, 5, 7, 9, 11, 12, 13, 14, 15, 16, 17, 18]);
  const columnTexts = columns.map((values, at) => (numbers.has(at) ? shorterForm(values as number[]) : JSON.stringify(values)));
  return `[${[String(videos.length), JSON.stringify(texts), JSON.stringify(tags), ...columnTexts].join(',')}]`;
}

function shorterForm(values: readonly (number | null)[]): string {
  const plain = JSON.stringify(values);
  const runs: (number | null)[] = [];
  for (const value of values) {
    if (runs.length > 0 && runs[runs.length - 2] === value) (runs[runs.length - 1] as number)++;
    else runs.push(value, 1);
  }
  const coded = JSON.stringify({ runs });
  return coded.length < plain.length ? coded : plain;
}
