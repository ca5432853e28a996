import type { Tag, Video } from '../src/lib/records';
import { emptyVideo } from '../src/lib/video-columns';

const words = ['Live', 'clip', 'Holiday', 'Konzert', 'Ärger', '音楽', 'Session', 'demo', 'Final', 'take'];

/** A deterministic library of `count` items: mixed scripts, tags, folders and stamp fractions. */
export function syntheticLibrary(count: number): Video[] {
  let seed = 42;
  const next = (limit: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % limit;
  };
  const tags: Tag[] = Array.from({ length: 200 }, (_, at) => ({
    id: `tag-${at}`,
    name: `tag ${at % 150}`,
    category: `category ${at % 12}`,
    representativeThumbnail: null,
  }));
  const fractions = ['', '.500', '.123456', '.123456789'];
  return Array.from({ length: count }, (_, at) => {
    const folder = `/home/user/Videos/${words[next(10)]} ${next(300)}`;
    const title = `${words[next(10)]} ${next(100000)} ${words[next(10)]}`;
    const seconds = 1_600_000_000 + next(100_000_000);
    const stamp = new Date(seconds * 1000).toISOString().slice(0, 19);
    return {
      ...emptyVideo,
      id: `id-${at}`,
      title,
      duration: next(7200),
      videoUrl: `${folder}/${title}.mp4`,
      tags: Array.from({ length: next(4) }, () => tags[next(tags.length)] as Tag),
      rating: next(7) - 3,
      createdAt: `${stamp}${fractions[next(4)]}+00:00`,
      resolution: '1920x1080',
      fileSize: next(1 << 30),
      mediaType: next(5) === 0 ? 'audio' : 'video',
    };
  });
}
