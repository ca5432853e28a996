// What the web view decodes of the two codecs that the results notice reports and the core's HEVC
// rule needs.

export interface CodecSupport {
  hevc: boolean;
  av1: boolean;
}

export const hevcContentType = 'video/mp4; codecs="hev1.1.6.L93.B0"';
export const av1ContentType = 'video/mp4; codecs="av01.0.05M.08"';

export interface CodecQueries {
  /** The media-capabilities answer, or undefined when the web view has no such query. */
  decodes: ((contentType: string) => Promise<boolean>) | undefined;
  canPlayType: (contentType: string) => string;
}

/**
 * This web view's media-capabilities query answers "supported" for HEVC and AV1 whether or not a
 * decoder for them is installed, while the element's own test follows the installed decoders (and
 * a file plays exactly when it does not refuse the type). So a type counts only when the element
 * does not refuse it too. Without the query (or when it throws) the element's test alone decides.
 */
export async function decodesContentType(contentType: string, queries: CodecQueries): Promise<boolean> {
  const elementAnswer = queries.canPlayType(contentType);
  if (queries.decodes) {
    try {
      return (await queries.decodes(contentType)) && elementAnswer !== '';
    } catch {
      // fall through to the element's test
    }
  }
  return elementAnswer === 'probably' || elementAnswer === 'maybe';
}

function webViewQueries(): CodecQueries {
  const probe = document.createElement('video');
  const capabilities = navigator.mediaCapabilities;
  return {
    decodes: capabilities
      ? async (contentType) =>
          (
            await capabilities.decodingInfo({
              type: 'file',
              video: { contentType, width: 1920, height: 1080, bitrate: 5_000_000, framerate: 30 },
            })
          ).supported
      : undefined,
    canPlayType: (contentType) => probe.canPlayType(contentType),
  };
}

/** HEVC, then AV1, one after the other. */
export async function probeCodecSupport(queries: CodecQueries = webViewQueries()): Promise<CodecSupport> {
  const hevc = await decodesContentType(hevcContentType, queries);
  const av1 = await decodesContentType(av1ContentType, queries);
  return { hevc, av1 };
}
