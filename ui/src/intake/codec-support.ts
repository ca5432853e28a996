// Stand-in for the codec probe of media intake: what the web view reports it decodes.

export interface CodecSupport {
  hevc: boolean;
  av1: boolean;
}

async function decodes(contentType: string): Promise<boolean> {
  const probe = document.createElement('video');
  if (probe.canPlayType(contentType) === '') return false;
  const info = await navigator.mediaCapabilities?.decodingInfo({
    type: 'file',
    video: { contentType, width: 1920, height: 1080, bitrate: 5_000_000, framerate: 30 },
  });
  return info?.supported ?? false;
}

/** Resolves to what the web view can decode; WebKit's answer is checked against canPlayType too. */
export async function probeCodecSupport(): Promise<CodecSupport> {
  const [hevc, av1] = await Promise.all([
    decodes('video/mp4; codecs="hvc1.1.6.L93.B0"'),
    decodes('video/mp4; codecs="av01.0.05M.08"'),
  ]);
  return { hevc, av1 };
}
